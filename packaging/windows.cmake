# The SDK for Windows: a zip that installs by unpacking (bin/ with
# libveq.dll and the programs, lib/ with the import library, include/veq
# with the headers, the guide and the examples).
install(TARGETS veq_shared
        RUNTIME DESTINATION bin
        ARCHIVE DESTINATION lib)
foreach(program veq korvan-turns demo-world)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION bin)
  endif()
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/veq DESTINATION include)
install(FILES ${PROJECT_SOURCE_DIR}/docs/sdk.md ${PROJECT_SOURCE_DIR}/docs/install.md
        DESTINATION doc)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/c ${PROJECT_SOURCE_DIR}/examples/cpp
        DESTINATION doc/examples)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_NAME veq-sdk-windows)
set(CPACK_PACKAGE_VERSION ${VEQ_VERSION})
set(CPACK_SYSTEM_NAME x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
