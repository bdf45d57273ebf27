# ctest script: installs the build into a fresh temporary prefix, checks the installed
# files, then builds the test hosts of tests/api/host against the install as a host vendor
# would, once with pkg-config's flags and once as a CMake project through
# find_package(docxfilter), and runs them (capability record, one import, one export).
#   cmake -DBUILD=<build> -DSOURCE=<repo> -DCC=<c compiler> -DCXX=<c++ compiler>
#         -DPKG_CONFIG=<pkg-config> -DLIBDIR=.. -DINCLUDEDIR=.. -DBINDIR=.. -DMANDIR=..
#         -DVERSION=<library version> -DSONAME=<soname> [-DSANITIZE=<flags>] -P CheckInstall.cmake
cmake_minimum_required(VERSION 3.25)

set(work "${BUILD}/install-test")
set(prefix "${work}/prefix")
file(REMOVE_RECURSE "${work}")
separate_arguments(sanitize UNIX_COMMAND "${SANITIZE}")
set(document "${SOURCE}/samples/sample.docx")
set(host_document "${SOURCE}/samples/sample.host")

function(run what)
  cmake_parse_arguments(ARG "" "OUTPUT" "COMMAND" ${ARGN})
  execute_process(COMMAND ${ARG_COMMAND} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${ARG_COMMAND}\n${out}${err}")
  endif()
  message(STATUS "${what}: ok\n${out}")
  if(ARG_OUTPUT)
    set(${ARG_OUTPUT} "${out}" PARENT_SCOPE)
  endif()
endfunction()

run("cmake --install" COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}")

# The installed files, the library with its two links.
set(lib "${prefix}/${LIBDIR}")
string(REGEX REPLACE "\\.so\\..*" ".so" linker_name "${SONAME}")
foreach(f "${INCLUDEDIR}/docxfilter.h" "${LIBDIR}/pkgconfig/docxfilter.pc"
          "${LIBDIR}/cmake/docxfilter/docxfilterConfig.cmake"
          "${LIBDIR}/cmake/docxfilter/docxfilterConfigVersion.cmake"
          "${BINDIR}/docxfilter" "${MANDIR}/man1/docxfilter.1" "${LIBDIR}/${linker_name}.${VERSION}")
  if(NOT EXISTS "${prefix}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
foreach(link_target "${linker_name}=${SONAME}" "${SONAME}=${linker_name}.${VERSION}")
  string(REPLACE "=" ";" link_target "${link_target}")
  list(GET link_target 0 link)
  list(GET link_target 1 target)
  if(NOT IS_SYMLINK "${lib}/${link}")
    message(FATAL_ERROR "${LIBDIR}/${link} is not a link")
  endif()
  file(READ_SYMLINK "${lib}/${link}" points_to)
  if(NOT points_to STREQUAL target)
    message(FATAL_ERROR "${LIBDIR}/${link} points to ${points_to}, not ${target}")
  endif()
endforeach()

# The installed driver finds its library by itself and names it.
unset(ENV{LD_LIBRARY_PATH})
run("docxfilter --version" COMMAND "${prefix}/${BINDIR}/docxfilter" --version OUTPUT version_text)
foreach(expected "docxfilter ${VERSION}\n" "${SONAME}" "${lib}/${linker_name}.${VERSION}" "host format version: 1800")
  string(FIND "${version_text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "docxfilter --version does not say '${expected}':\n${version_text}")
  endif()
endforeach()

# The installed manual page has an entry for every command of the driver's --help.
run("docxfilter --help" COMMAND "${prefix}/${BINDIR}/docxfilter" --help OUTPUT help_text)
file(READ "${prefix}/${MANDIR}/man1/docxfilter.1" page)
string(REGEX MATCHALL "\n  [a-z]+ " command_lines "${help_text}")
foreach(line IN LISTS command_lines)
  string(STRIP "${line}" name)
  string(FIND "${page}" "\n.B docxfilter ${name}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the manual page has no entry for the command ${name}")
  endif()
endforeach()

# 1. pkg-config, with the .pc file of the install only.
set(ENV{PKG_CONFIG_PATH} "${lib}/pkgconfig")
run("pkg-config --modversion" COMMAND "${PKG_CONFIG}" --modversion docxfilter OUTPUT modversion)
string(STRIP "${modversion}" modversion)
if(NOT modversion STREQUAL VERSION)
  message(FATAL_ERROR "pkg-config says version ${modversion}, the library is ${VERSION}")
endif()
# The library inflates with zlib and parses with libxml2: both stand in Requires.private.
run("pkg-config --print-requires-private" COMMAND "${PKG_CONFIG}" --print-requires-private docxfilter
    OUTPUT requires)
foreach(module zlib libxml-2.0)
  if(NOT requires MATCHES "(^|\n)${module}(\n| )")
    message(FATAL_ERROR "Requires.private does not name ${module}:\n${requires}")
  endif()
endforeach()
run("pkg-config --cflags --libs" COMMAND "${PKG_CONFIG}" --cflags --libs docxfilter OUTPUT flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
if(NOT "-L${lib}" IN_LIST flags OR NOT "-ldocxfilter" IN_LIST flags OR NOT "-I${prefix}/${INCLUDEDIR}" IN_LIST flags)
  message(FATAL_ERROR "pkg-config's flags do not name the install: ${flags}")
endif()
file(MAKE_DIRECTORY "${work}/pkg-config")
run("cc with pkg-config's flags" COMMAND "${CC}" -std=c11 -Wall -Wextra -Werror -pedantic ${sanitize}
    "${SOURCE}/tests/api/host/linked_host.c" ${flags} -o "${work}/pkg-config/linked_host")
run("the pkg-config host" COMMAND "${CMAKE_COMMAND}" -E env "LD_LIBRARY_PATH=${lib}"
    "${work}/pkg-config/linked_host" "${document}" "${host_document}")

# 2. A CMake project: find_package(docxfilter) and docxfilter::docxfilter.
unset(ENV{PKG_CONFIG_PATH})
list(JOIN sanitize " " sanitize_flags)
run("configuring the host project" COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}/tests/api/host" -B "${work}/cmake"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_C_COMPILER=${CC}" "-DCMAKE_CXX_COMPILER=${CXX}"
    "-DCMAKE_C_FLAGS=${sanitize_flags}" "-DCMAKE_CXX_FLAGS=${sanitize_flags}"
    "-DCMAKE_EXE_LINKER_FLAGS=${sanitize_flags}")
file(STRINGS "${work}/cmake/CMakeCache.txt" found REGEX "^docxfilter_DIR:")
if(NOT found STREQUAL "docxfilter_DIR:PATH=${lib}/cmake/docxfilter")
  message(FATAL_ERROR "find_package found another docxfilter: ${found}")
endif()
run("building the host project" COMMAND "${CMAKE_COMMAND}" --build "${work}/cmake" -j 4)
run("the find_package host" COMMAND "${work}/cmake/linked_host" "${document}" "${host_document}")
if(EXISTS "${work}/cmake/dlopen_host")
  run("the dlopen host on the installed library" COMMAND "${work}/cmake/dlopen_host")
endif()
