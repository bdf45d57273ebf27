# Fuzz targets. A target is a file fuzz/<name>_fuzz.cpp that defines
#   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
# with seed inputs in fuzz/corpus/<name>/ and saved crashing inputs in
# fuzz/crashers/<name>/. For each target:
#  - <name>_replay (any compiler): feeds every seed and every saved crasher to the target
#    once; registered with ctest as fuzz.<name>, so they replay under the sanitizer build.
#  - <name>_fuzzer (only with -DDOCXFILTER_FUZZ=ON and clang): a libFuzzer binary.
# LIBS: what the target links (default: the whole filter, docxfilter_all).
# A second call for the same name does nothing, so an explicit call with LIBS wins over
# the glob in fuzz/CMakeLists.txt, which runs after the explicit calls.
function(docx_fuzz_target name)
  if(TARGET ${name}_replay)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT ARG_LIBS)
    set(ARG_LIBS docxfilter_all)
  endif()
  set(src ${CMAKE_SOURCE_DIR}/fuzz/${name}_fuzz.cpp)
  if(NOT EXISTS ${src})
    # Named before its file was added: say so, but keep the rest of the build going.
    message(WARNING "fuzz target ${name}: ${src} does not exist; skipped")
    return()
  endif()
  set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  set(crashers ${CMAKE_SOURCE_DIR}/fuzz/crashers/${name})

  add_executable(${name}_replay ${src} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS})
  target_include_directories(${name}_replay PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
  if(DOCXFILTER_TESTS)
    add_test(NAME fuzz.${name} COMMAND ${name}_replay ${corpus} ${crashers})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz)
  endif()

  if(DOCXFILTER_FUZZ)
    add_executable(${name}_fuzzer ${src})
    target_link_libraries(${name}_fuzzer PRIVATE ${ARG_LIBS})
    target_include_directories(${name}_fuzzer PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${name}_fuzzer)
  endif()
endfunction()
