# What `make install` puts where, and the Debian package of the same files (cpack -G DEB).
# The package's name, version and maintainer are set once, at the top of CMakeLists.txt.

set(ORVANTA_GENERATED ${PROJECT_BINARY_DIR}/generated)

# udev reads rules from /usr/lib/udev/rules.d: the package's prefix is /usr.
set(ORVANTA_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING "Where the udev rule for the bootloader goes")
install(FILES resources/70-orvanta-bootloader.rules DESTINATION ${ORVANTA_UDEV_RULES_DIR})

if(ORVANTA_BUILD_APP)
  install(FILES resources/orvanta-updater.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES resources/orvanta-updater.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES resources/icons/orvanta-updater-256.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
          RENAME orvanta-updater.png)
  configure_file(resources/com.orvanta.Updater.metainfo.xml ${ORVANTA_GENERATED}/com.orvanta.Updater.metainfo.xml @ONLY)
  install(FILES ${ORVANTA_GENERATED}/com.orvanta.Updater.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

install(FILES resources/orvanta-flash.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME orvanta-flash)

# The production-line station: a systemd unit, not enabled; its settings, which the unit reads
# from wherever this install puts them (a conffile); its own user; and the rotation of its log.
set(ORVANTA_SYSTEMD_UNIT_DIR "lib/systemd/system" CACHE STRING "Where the station's systemd unit goes")
set(ORVANTA_SYSUSERS_DIR "lib/sysusers.d" CACHE STRING "Where the station's user is declared")
set(ORVANTA_STATION_SETTINGS ${CMAKE_INSTALL_FULL_SYSCONFDIR}/default/orvanta-station)
configure_file(resources/station/orvanta-station.service ${ORVANTA_GENERATED}/orvanta-station.service @ONLY)
install(FILES ${ORVANTA_GENERATED}/orvanta-station.service DESTINATION ${ORVANTA_SYSTEMD_UNIT_DIR})
install(FILES resources/station/orvanta-station.default DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/default
        RENAME orvanta-station)
install(FILES resources/station/orvanta-station.sysusers DESTINATION ${ORVANTA_SYSUSERS_DIR}
        RENAME orvanta-station.conf)
install(FILES resources/station/orvanta-station.logrotate DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/logrotate.d
        RENAME orvanta-station)

# Manual pages and the changelog, compressed without time stamps, as Debian wants them.
function(orvanta_gzip source output)
  configure_file(${source} ${ORVANTA_GENERATED}/${output} @ONLY)
  add_custom_command(OUTPUT ${ORVANTA_GENERATED}/${output}.gz
                     COMMAND gzip -9nf -k ${ORVANTA_GENERATED}/${output}
                     DEPENDS ${ORVANTA_GENERATED}/${output} VERBATIM)
  set(ORVANTA_GZIPPED ${ORVANTA_GZIPPED} ${ORVANTA_GENERATED}/${output}.gz PARENT_SCOPE)
endfunction()
set(ORVANTA_GZIPPED)
orvanta_gzip(resources/man/orvanta-flash.1 orvanta-flash.1)
install(FILES ${ORVANTA_GENERATED}/orvanta-flash.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(ORVANTA_BUILD_APP)
  orvanta_gzip(resources/man/orvanta-updater.1 orvanta-updater.1)
  install(FILES ${ORVANTA_GENERATED}/orvanta-updater.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
orvanta_gzip(resources/debian/changelog.in changelog)
add_custom_target(orvanta_compressed_docs ALL DEPENDS ${ORVANTA_GZIPPED})
configure_file(resources/debian/copyright ${ORVANTA_GENERATED}/copyright @ONLY)
install(FILES ${ORVANTA_GENERATED}/copyright ${ORVANTA_GENERATED}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${ORVANTA_PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ORVANTA_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ORVANTA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware updater for the Orvanta")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvanta Updater writes new firmware to an Orvanta in its bootloader mode from
an Intel HEX file: a window, and orvanta-flash for scripts, several devices and
production lines. Every record is checked before anything is sent.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ORVANTA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.orvanta.com/")
# The rest comes from the binaries; the window loads Qt's SVG plugins at run time, which no
# binary links, and without them the ok and nok marks are blank; and Qt's own translations,
# for the buttons of its dialogs in the user's language.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/resources/debian/postinst
                                       ${PROJECT_SOURCE_DIR}/resources/debian/postrm
                                       ${PROJECT_SOURCE_DIR}/resources/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)
include(CPack)
