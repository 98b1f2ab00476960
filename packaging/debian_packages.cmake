# The Debian packages made by CPack from the install components:
#   cgmtool            the command-line tool and its man page
#   libcgmfilter1      libcgmfilter.so.1 and libcgmkernel.so.1
#   libcgmfilter-dev   headers, link names, CMake package, pkg-config files
# Dependencies on Debian's libraries come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tool runtime development)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME cgmtool)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION graphics)
set(CPACK_COMPONENT_TOOL_DESCRIPTION
  "inspect, dump, convert and render binary Computer Graphics Metafiles\n"
  "cgmtool reports what a binary CGM file (ISO 8632-3) loads as, dumps its\n"
  "objects and elements, converts it into a clean metafile and renders it to\n"
  "PNG, SVG or PDF, with the cgmfilter filter module and its reference kernels.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libcgmfilter${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)  # the shlibs file of the one package with libraries
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/debian/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "filter module for binary Computer Graphics Metafiles\n"
  "libcgmfilter reads binary CGM files (ISO 8632-3) into a host's vector object\n"
  "or renders them into a 24-bit bitmap delivered row by row, and writes vector\n"
  "objects out as metafiles. libcgmkernel holds reference raster and vector\n"
  "kernels (files, memory, bitmaps; vector objects drawn with cairo) for hosts\n"
  "that have none of their own.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libcgmfilter-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "filter module for binary Computer Graphics Metafiles (development files)\n"
  "The C and C++ header <cgmfilter/cgmfilter.h>, the link names of\n"
  "libcgmfilter and libcgmkernel, a CMake package (find_package(cgmfilter))\n"
  "and the pkg-config files cgmfilter.pc and cgmkernel.pc.")

# Each package's copyright file and changelog, as Debian asks; in the packages
# only (EXCLUDE_FROM_ALL keeps them out of a plain cmake --install).
string(TIMESTAMP CGM_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian @ONLY)
execute_process(COMMAND gzip -9 -n -f -k ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian)
foreach(component tool runtime development)
  string(TOUPPER ${component} upper)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
