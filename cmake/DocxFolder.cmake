# One static library per source folder. Sources are the .cpp files of the folder and of
# its subfolders (detail/ and the concept folders such as import/fields/); headers are
# included as "folder/name.h" or "folder/concept/name.h" from the root.
function(docx_folder name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _src)
    set(_src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include
    ${CMAKE_BINARY_DIR}/generated)
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# An interface target that links the given static libraries as one group, so that
# libraries that call each other resolve whatever order the linker meets them in.
function(docx_group name)
  add_library(${name} INTERFACE)
  set(_files "")
  foreach(lib ${ARGN})
    list(APPEND _files "$<TARGET_FILE:${lib}>")
    add_dependencies(${name} ${lib})
  endforeach()
  target_link_libraries(${name} INTERFACE -Wl,--start-group ${_files} -Wl,--end-group ${ARGN})
endfunction()

# One GoogleTest executable per test folder: tests/<folder>/*_test.cpp.
function(docx_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  # The folder's own .cpp files, and the *_test.cpp files of its concept subfolders
  # (tests/import/fields/...); judges/, samples/ and the api host are built on their own.
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE _sub CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/*_test.cpp)
  list(FILTER _sub EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/(judges|samples|host)/")
  list(APPEND _src ${_sub})
  if(NOT _src)
    return()
  endif()
  add_executable(${folder}_tests ${_src})
  target_link_libraries(${folder}_tests PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${folder}_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${folder}_tests PRIVATE
    DOCX_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data" DOCX_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    DOCX_LIB_DIR="${CMAKE_BINARY_DIR}/lib")
  docx_test_pch(${folder}_tests)
  gtest_discover_tests(${folder}_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${folder})
endfunction()

# The test executables parse GoogleTest, GoogleMock and the standard headers the tests use
# once, as one precompiled header that they all share, instead of once per source.
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without it (each source with its own includes).
function(docx_test_pch target)
  if(NOT TARGET docx_test_pch)
    set(_headers gtest/gtest.h gmock/gmock.h algorithm chrono cstdint cstdio cstdlib cstring
      filesystem fstream functional iterator map memory optional random regex set sstream
      string string_view vector)
    list(TRANSFORM _headers REPLACE "(.+)" "$<$<COMPILE_LANGUAGE:CXX>:<\\1>>")
    # Compiled as the executables' sources are (-fPIE, GoogleTest's definitions), or g++
    # would refuse the header for them.
    add_library(docx_test_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    set_target_properties(docx_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(docx_test_pch PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    target_link_libraries(docx_test_pch PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(docx_test_pch PRIVATE ${_headers})
    docx_test_pch_warnings(docx_test_pch)
  endif()
  target_precompile_headers(${target} REUSE_FROM docx_test_pch)
  docx_test_pch_warnings(${target})
endfunction()

function(docx_test_pch_warnings target)
  if(DOCXFILTER_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # Through a precompiled header, g++ 12 also reports -Warray-bounds and -Wstringop-overread
    # inside libstdc++'s string code (the false positives of the top-level CMakeLists.txt);
    # they stay warnings.
    target_compile_options(${target} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:-Wno-error=array-bounds -Wno-error=stringop-overread>)
  endif()
endfunction()
