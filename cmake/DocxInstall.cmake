# What `cmake --install BUILD --prefix P` (and `make install PREFIX=P`) puts under P:
#   lib/libdocxfilter.so*                     the library with its soname links
#   include/docxfilter.h                      the C interface
#   lib/pkgconfig/docxfilter.pc               for pkg-config
#   lib/cmake/docxfilter/docxfilter*.cmake    for find_package(docxfilter): docxfilter::docxfilter
#   bin/docxfilter, share/man/man1/docxfilter.1   the driver and its manual page
# (the folders are GNUInstallDirs' own: CMAKE_INSTALL_LIBDIR and so on).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/docxfilter)
get_target_property(_library_version docxfilter VERSION)

install(TARGETS docxfilter EXPORT docxfilterTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/docxfilter.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT docxfilterTargets NAMESPACE docxfilter:: DESTINATION ${_cmake_dir})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/docxfilterConfig.cmake.in
  ${CMAKE_BINARY_DIR}/install-files/docxfilterConfig.cmake INSTALL_DESTINATION ${_cmake_dir})
# The soname carries the major version: a host built against 1.x runs with any later 1.y.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/install-files/docxfilterConfigVersion.cmake
  VERSION ${_library_version} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/install-files/docxfilterConfig.cmake
  ${CMAKE_BINARY_DIR}/install-files/docxfilterConfigVersion.cmake DESTINATION ${_cmake_dir})

# The pkg-config file is written when installing, for the prefix the install goes to.
# Requires.private names the modules of the libraries the built library really links.
install(CODE "
  set(DOCX_PC_TEMPLATE \"${CMAKE_SOURCE_DIR}/cmake/docxfilter.pc.in\")
  set(DOCX_PC_STAGING \"${CMAKE_BINARY_DIR}/install-files/pkgconfig\")
  set(DOCX_PC_LIBRARY \"$<TARGET_FILE:docxfilter>\")
  set(DOCX_PC_READELF \"${CMAKE_READELF}\")
  set(DOCX_PC_PKG_CONFIG \"${PKG_CONFIG_EXECUTABLE}\")
  set(DOCX_PC_VERSION \"${_library_version}\")
  set(DOCX_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(DOCX_PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/DocxPkgConfig.cmake\")
")

# The driver finds the library beside it, wherever the prefix is.
file(RELATIVE_PATH _bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(docxfilter_cli PROPERTIES INSTALL_RPATH "$ORIGIN/${_bin_to_lib}")
install(TARGETS docxfilter_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page, made from the built driver's --help, COMMAND --help and --version.
set(_man ${CMAKE_BINARY_DIR}/man/docxfilter.1)
add_custom_command(OUTPUT ${_man}
  COMMAND ${CMAKE_COMMAND} -DDRIVER=$<TARGET_FILE:docxfilter_cli> -DOUT=${_man}
          -P ${CMAKE_SOURCE_DIR}/cmake/DocxManPage.cmake
  DEPENDS docxfilter_cli ${CMAKE_SOURCE_DIR}/cmake/DocxManPage.cmake
  COMMENT "Writing the manual page docxfilter.1")
add_custom_target(docxfilter_man ALL DEPENDS ${_man})
install(FILES ${_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
