# Install-time half of DocxInstall.cmake: writes docxfilter.pc for the prefix the install
# goes to (CMAKE_INSTALL_PREFIX is then the --prefix of cmake --install) and installs it.
# Requires.private lists, for each library that the built library names in its dynamic
# section (NEEDED), the pkg-config module providing it, when pkg-config knows the module.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)
set(_modules_of_libraries
  libz.so=zlib libxml2.so=libxml-2.0 libicuuc.so=icu-uc libicui18n.so=icu-i18n
  libfontconfig.so=fontconfig libfreetype.so=freetype2 libpng16.so=libpng libnettle.so=nettle
  libexpat.so=expat)

set(_requires "")
set(_dynamic "")
if(DOCX_PC_READELF)
  execute_process(COMMAND "${DOCX_PC_READELF}" -d "${DOCX_PC_LIBRARY}"
    OUTPUT_VARIABLE _dynamic RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cannot read the dynamic section of ${DOCX_PC_LIBRARY} with '${DOCX_PC_READELF}'")
  endif()
else()
  message(WARNING "no readelf: docxfilter.pc is written without Requires.private")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" _needed "${_dynamic}")
foreach(_entry IN LISTS _needed)
  string(REGEX REPLACE ".*\\[([^]]+)\\]$" "\\1" _soname "${_entry}")
  foreach(_pair IN LISTS _modules_of_libraries)
    string(REPLACE "=" ";" _pair "${_pair}")
    list(GET _pair 0 _library)
    list(GET _pair 1 _module)
    string(FIND "${_soname}" "${_library}." _at)
    if(_soname STREQUAL _library OR _at EQUAL 0)
      execute_process(COMMAND "${DOCX_PC_PKG_CONFIG}" --exists "${_module}" RESULT_VARIABLE _known)
      if(_known EQUAL 0)
        list(APPEND _requires "${_module}")
      endif()
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES _requires)
list(JOIN _requires ", " DOCX_PC_REQUIRES_PRIVATE)

# The folders as pkg-config users expect them: below ${prefix} unless given absolute.
set(DOCX_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(_libdir "${DOCX_PC_LIBDIR}")
set(_includedir "${DOCX_PC_INCLUDEDIR}")
cmake_path(IS_ABSOLUTE _libdir _absolute)
if(NOT _absolute)
  set(DOCX_PC_LIBDIR "\${exec_prefix}/${_libdir}")
endif()
cmake_path(IS_ABSOLUTE _includedir _absolute)
if(NOT _absolute)
  set(DOCX_PC_INCLUDEDIR "\${prefix}/${_includedir}")
endif()
# Staged apart for each prefix, so that installs to two prefixes cannot mix their files.
string(MD5 _key "${CMAKE_INSTALL_PREFIX}")
set(_staged "${DOCX_PC_STAGING}/${_key}/docxfilter.pc")
configure_file("${DOCX_PC_TEMPLATE}" "${_staged}" @ONLY)

set(_destination "${_libdir}/pkgconfig")
cmake_path(ABSOLUTE_PATH _destination BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}")
file(INSTALL DESTINATION "${_destination}" TYPE FILE FILES "${_staged}")
cmake_policy(POP)
