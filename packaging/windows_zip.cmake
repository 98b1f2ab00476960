# The Windows zip: cgmfilter.dll, rasterkernel.dll and vectorkernel.dll side by
# side with their .def files (the exports at their ordinals, for making import
# libraries), the headers and a README for Windows hosts.
install(TARGETS cgmfilter_dll rasterkernel vectorkernel RUNTIME DESTINATION . COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/windows/cgmfilter.def ${PROJECT_SOURCE_DIR}/windows/rasterkernel.def
              ${PROJECT_SOURCE_DIR}/windows/vectorkernel.def
        DESTINATION . COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/filter/cgmfilter.h DESTINATION include/cgmfilter COMPONENT runtime)
install(FILES ${CGM_PUBLIC_HEADERS} DESTINATION include/cgmfilter/host COMPONENT runtime)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/windows/README.txt DESTINATION . COMPONENT runtime)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME cgmfilter-${PROJECT_VERSION}-win32)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
