# The Linux install: libcgmfilter.so and libcgmkernel.so (versioned, SONAME
# from the project's major version), cgmtool and its man page, the headers,
# the CMake package cgmfilter (targets cgmfilter::filter and cgmfilter::kernel)
# and the pkg-config files cgmfilter.pc and cgmkernel.pc.
#
# Install components: "tool" (cgmtool), "runtime" (the shared libraries) and
# "development" (headers, link names, CMake and pkg-config files).
include(CMakePackageConfigHelpers)

# A shared library that exports what `map` lists and hides everything else:
# hidden by default when compiled, and a version script for what the
# standard library's headers would make visible.
function(cgm_shared_library target output map)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${output} VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON LINK_DEPENDS ${map})
  target_link_options(${target} PRIVATE -Wl,--version-script=${map})
  target_include_directories(${target} INTERFACE
    $<BUILD_INTERFACE:${CGM_BUILD_INCLUDE_DIR}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endfunction()

# Inside the build tree the headers appear where they are installed,
# include/cgmfilter/{cgmfilter.h,host/}, as links to the sources.
set(CGM_BUILD_INCLUDE_DIR ${CMAKE_CURRENT_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${CGM_BUILD_INCLUDE_DIR}/cgmfilter)
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/filter/cgmfilter.h ${CGM_BUILD_INCLUDE_DIR}/cgmfilter/cgmfilter.h SYMBOLIC)
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/host ${CGM_BUILD_INCLUDE_DIR}/cgmfilter/host SYMBOLIC)

# libcgmfilter.so: the module. Its kernel operations stay undefined: the host
# provides them, or links libcgmkernel.so.
add_library(cgmfilter_shared SHARED ${CGM_MODULE_SOURCES})
target_include_directories(cgmfilter_shared PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(cgmfilter_shared PRIVATE cgm_image_codecs)
cgm_shared_library(cgmfilter_shared cgmfilter ${CMAKE_CURRENT_SOURCE_DIR}/cgmfilter.map)
set_target_properties(cgmfilter_shared PROPERTIES EXPORT_NAME filter)

# libcgmkernel.so: the reference kernels' C entry points.
add_library(cgmkernel_shared SHARED ${PROJECT_SOURCE_DIR}/kernel/exports.cpp)
target_link_libraries(cgmkernel_shared PRIVATE cgmkernel_core)
cgm_shared_library(cgmkernel_shared cgmkernel ${CMAKE_CURRENT_SOURCE_DIR}/cgmkernel.map)
set_target_properties(cgmkernel_shared PROPERTIES EXPORT_NAME kernel)

# The names a host inside this build uses, as find_package gives them outside.
add_library(cgmfilter::filter ALIAS cgmfilter_shared)
add_library(cgmfilter::kernel ALIAS cgmkernel_shared)

install(TARGETS cgmtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
install(TARGETS cgmfilter_shared cgmkernel_shared EXPORT cgmfilterTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/filter/cgmfilter.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/cgmfilter COMPONENT development)
install(FILES ${CGM_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/cgmfilter/host COMPONENT development)

# find_package(cgmfilter CONFIG): the targets and a version file that accepts
# the same major version (and, as CMake checks, the same pointer size).
set(CGM_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/cgmfilter)
install(EXPORT cgmfilterTargets NAMESPACE cgmfilter:: DESTINATION ${CGM_CMAKE_DIR} COMPONENT development)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/cgmfilterConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/cgmfilterConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/cgmfilterConfigVersion.cmake
        DESTINATION ${CGM_CMAKE_DIR} COMPONENT development)

# pkg-config files, written when installing so that they name the prefix
# installed into (cmake --install --prefix, CPack's /usr), not the configured one.
set(CGM_PREFIX "@CGM_PREFIX@")  # filled in when installing
foreach(pc cgmfilter cgmkernel)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${pc}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc.in @ONLY)
  install(CODE "
    set(CGM_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc.in\"
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/${pc}.pc\" @ONLY)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/${pc}.pc\")"
    COMPONENT development)
endforeach()

# cgmtool.1, made from cgmtool's own help texts with help2man.
find_program(CGM_HELP2MAN help2man)
if(CGM_HELP2MAN)
  set(man ${CMAKE_CURRENT_BINARY_DIR}/cgmtool.1.gz)
  add_custom_command(OUTPUT ${man}
    COMMAND ${CMAKE_COMMAND} -DCGMTOOL=$<TARGET_FILE:cgmtool> -DHELP2MAN=${CGM_HELP2MAN}
            -DOUTPUT=${man} -P ${CMAKE_CURRENT_SOURCE_DIR}/man_page.cmake
    DEPENDS cgmtool ${CMAKE_CURRENT_SOURCE_DIR}/man_page.cmake
    COMMENT "Man page from cgmtool's help: cgmtool.1" VERBATIM)
  add_custom_target(cgmtool_man ALL DEPENDS ${man})
  install(FILES ${man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
else()
  message(STATUS "help2man not found: no man page for cgmtool (scripts/install-deps.sh installs it)")
endif()
