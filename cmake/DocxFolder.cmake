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
  gtest_discover_tests(${folder}_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${folder})
endfunction()
