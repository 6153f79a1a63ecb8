# The Debian package: the programs, the window icon in the data folder
# (Fixwatch finds tern.ico there, at ../share/fixwatch from its executable,
# whatever folder it starts in), the menu icon in the hicolor theme, the AppStream metainfo, the
# manual pages and the package's own documents with the receiver guide, which
# --help and the manual page name by its installed path.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(fixwatch_data_dir ${CPACK_PACKAGING_INSTALL_PREFIX}/share/fixwatch)

install(TARGETS fixwatch fixwatch-check fixwatch-sim fixwatch-snapshot RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/images/tern.ico DESTINATION share/fixwatch)

configure_file(fixwatch.desktop.in fixwatch.desktop @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/fixwatch.desktop DESTINATION share/applications)
install(FILES fixwatch.metainfo.xml DESTINATION share/metainfo)
foreach(size 16 24 32 48 64 128 256)
  install(FILES icons/fixwatch-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME fixwatch.png)
endforeach()

# Manual pages and the changelog are installed compressed, as Debian's
# policy asks; gzip -n keeps the package the same from build to build.
set(compressed_documents)
foreach(page fixwatch fixwatch-check fixwatch-sim fixwatch-snapshot)
  configure_file(man/${page}.1 ${page}.1 @ONLY)
  list(APPEND compressed_documents ${page}.1)
endforeach()
configure_file(changelog changelog COPYONLY)
list(APPEND compressed_documents changelog)
set(compressed_outputs)
foreach(document IN LISTS compressed_documents)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${document}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9 -n -c ${CMAKE_CURRENT_BINARY_DIR}/${document} > ${output}
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${document})
  list(APPEND compressed_outputs ${output})
endforeach()
add_custom_target(compressed_documents ALL DEPENDS ${compressed_outputs})
foreach(page fixwatch fixwatch-check fixwatch-sim fixwatch-snapshot)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${page}.1.gz DESTINATION share/man/man1)
endforeach()
install(FILES copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz ${PROJECT_SOURCE_DIR}/docs/receivers.md
        DESTINATION share/doc/fixwatch)

# The package's architecture is the one the programs are built for, also
# when they are cross-compiled.
execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -q DEB_HOST_ARCH
                OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Run-time dependencies: those of the binaries, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION
"Fixwatch reads the NMEA 0183 text that a GPS receiver sends over a serial
port, paired over Bluetooth or plugged in by USB, decodes its $GPRMC
sentence and shows it on one dashboard: a world map with a target marker at
the position, a compass turned by the course, the date and time, latitude
and longitude, and the speed with a bar meter. Frame art turns green or red
with the link and the hemispheres.
.
Also included: fixwatch-check, which reads a receiver for a few seconds in a
terminal and reports its fix, satellites and link, or prints them as JSON;
fixwatch-sim, a simulated receiver on a pseudo-terminal; and
fixwatch-snapshot, which draws the dashboard without a display into a PNG.")
