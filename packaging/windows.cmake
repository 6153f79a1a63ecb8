# Windows: fixwatch.exe with tern.ico beside it, where the program finds its
# window icon from whatever folder it starts in; the console check
# fixwatch-check.exe; and the licence and the receiver guide as LICENSE.txt
# and receivers.txt, names that Windows opens in a text editor. `cpack -G ZIP`
# makes the portable folder; the target `installer`, where makensis is found,
# builds fixwatch-<version>-setup.exe from fixwatch.nsi over the same
# installed files.
set(CPACK_GENERATOR ZIP)
set(CPACK_SYSTEM_NAME windows-x64)

install(TARGETS fixwatch fixwatch-check RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/images/tern.ico DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/docs/receivers.md DESTINATION . RENAME receivers.txt)

find_program(FIXWATCH_MAKENSIS makensis)
if(FIXWATCH_MAKENSIS)
  set(installer ${CMAKE_BINARY_DIR}/fixwatch-${fixwatch_package_version}-setup.exe)
  set(staged ${CMAKE_CURRENT_BINARY_DIR}/installer-files)
  add_custom_command(OUTPUT ${installer}
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --config $<CONFIG> --prefix ${staged}
            --strip
    COMMAND ${FIXWATCH_MAKENSIS} -V2 -DVERSION=${fixwatch_package_version} -DFILES=${staged}
            -DOUTFILE=${installer} ${CMAKE_CURRENT_SOURCE_DIR}/fixwatch.nsi
    DEPENDS fixwatch fixwatch-check ${CMAKE_CURRENT_SOURCE_DIR}/fixwatch.nsi ${PROJECT_SOURCE_DIR}/images/tern.ico
            ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/docs/receivers.md
    COMMENT "Building the installer fixwatch-${fixwatch_package_version}-setup.exe"
    VERBATIM)
  add_custom_target(installer DEPENDS ${installer})
endif()
