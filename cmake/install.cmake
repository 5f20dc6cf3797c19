# A build folder anywhere finds the source tree's assets and server data the way a program in
# the source tree does (FindAssetsDir, FindDataDir walk up from the program): links to them.
if(BUILD_CLIENT)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/assets ${PROJECT_BINARY_DIR}/assets SYMBOLIC)
endif()
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/devserver)
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/devserver/data ${PROJECT_BINARY_DIR}/devserver/data SYMBOLIC)

# Where `cmake --install` puts the programs: games beside share, as Debian's game section has
# it (/usr/games, /usr/local/games; both on Debian's PATH), read-only data in share. The
# programs find their data from their own place (<prefix>/games/.. /share/...), so keep these
# paths in step with app/App.cpp (FindAssetsDir) and devserver/src/Settings.cpp (FindDataDir).
set(INSTALL_GAMESDIR games CACHE STRING "Folder of the installed programs, below the prefix")
set(DEB_RELEASE 1)
set(PACKAGE_MAINTAINER "Esmfamil developers <dev@esmfamil.example>"
    CACHE STRING "Maintainer field of the packages")
set(PACKAGE_HOMEPAGE "https://esmfamil.example/" CACHE STRING "Homepage field of the packages")

# The packages' changelog names the version they carry: a new version needs its entry first.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^esmfamil \\(${PROJECT_VERSION}-${DEB_RELEASE}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with '${changelog_top}', but the packages are "
                      "${PROJECT_VERSION}-${DEB_RELEASE}: add an entry for that version")
endif()

# Manual pages and the changelog, compressed as Debian keeps them (gzip -9n: no name, no time).
set(doc_out ${PROJECT_BINARY_DIR}/packaging)
set(doc_files)
foreach(page esmfamil esmfamil-server)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/man/${page}.6 ${doc_out}/${page}.6 @ONLY)
  list(APPEND doc_files ${doc_out}/${page}.6.gz)
  add_custom_command(OUTPUT ${doc_out}/${page}.6.gz
                     COMMAND gzip -9nf -k ${doc_out}/${page}.6
                     DEPENDS ${PROJECT_SOURCE_DIR}/packaging/man/${page}.6 VERBATIM)
endforeach()
add_custom_command(OUTPUT ${doc_out}/changelog.Debian.gz
                   COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${doc_out}/changelog.Debian.gz
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
list(APPEND doc_files ${doc_out}/changelog.Debian.gz)
add_custom_target(package_docs ALL DEPENDS ${doc_files})

# Files outside the prefix tree: /etc for the /usr prefix (the packages: cpack installs with
# prefix /usr), else <prefix>/etc, decided when installing, as GNUInstallDirs does for /usr.
function(install_sysconf component file dest rename)
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(etc /etc)
    else()
      set(etc \"\${CMAKE_INSTALL_PREFIX}/etc\")
    endif()
    file(INSTALL DESTINATION \"\${etc}/${dest}\" TYPE FILE RENAME ${rename}
         PERMISSIONS OWNER_READ OWNER_WRITE FILES \"${file}\")"
          COMPONENT ${component})
endfunction()

# Stripped as Debian strips programs, when asked (`cpack`, `cmake --install --strip`): the
# programs are installed by file, under their installed names, which CPack's own strip skips.
function(install_stripped component dest)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${dest}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT ${component})
endfunction()

if(BUILD_CLIENT)
  install(PROGRAMS $<TARGET_FILE:client> DESTINATION ${INSTALL_GAMESDIR} RENAME esmfamil
          COMPONENT client)
  install_stripped(client ${INSTALL_GAMESDIR}/esmfamil)
  # The font goes where fonts live; the assets folder links to it. Licence texts are in the
  # copyright file, the assets' README is for their makers.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION share/esmfamil/assets COMPONENT client
          PATTERN "fonts" EXCLUDE PATTERN "LICENSE.md" EXCLUDE PATTERN "README.md" EXCLUDE)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/fonts/Vazirmatn-Regular.ttf
                ${PROJECT_SOURCE_DIR}/assets/fonts/Vazirmatn-Bold.ttf
          DESTINATION share/fonts/truetype/esmfamil COMPONENT client)
  file(CREATE_LINK ../../fonts/truetype/esmfamil ${doc_out}/fonts SYMBOLIC)
  install(FILES ${doc_out}/fonts DESTINATION share/esmfamil/assets COMPONENT client)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/esmfamil.desktop DESTINATION share/applications
          COMPONENT client)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/pictures/ui/emblem.png
          DESTINATION share/icons/hicolor/256x256/apps RENAME esmfamil.png COMPONENT client)
  install(FILES ${doc_out}/esmfamil.6.gz DESTINATION share/man/man6 COMPONENT client)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
                ${doc_out}/changelog.Debian.gz
          DESTINATION share/doc/esmfamil COMPONENT client)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian/esmfamil DESTINATION share/lintian/overrides
          COMPONENT client)
endif()
if(TARGET devserver)
  install(PROGRAMS $<TARGET_FILE:devserver> DESTINATION ${INSTALL_GAMESDIR} RENAME esmfamil-server
          COMPONENT server)
  install_stripped(server ${INSTALL_GAMESDIR}/esmfamil-server)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/devserver/data/ DESTINATION share/esmfamil-server/data
          COMPONENT server PATTERN "devserver.db*" EXCLUDE PATTERN ".gitignore" EXCLUDE
          PATTERN "*.py" EXCLUDE)
  # The host's receipt signer: a tool for the payment side, not a command for players.
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/sign-receipt DESTINATION share/esmfamil-server
          COMPONENT server)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/esmfamil-server.service DESTINATION lib/systemd/system
          COMPONENT server)
  install_sysconf(server ${PROJECT_SOURCE_DIR}/packaging/server/default default esmfamil-server)
  install(FILES ${doc_out}/esmfamil-server.6.gz DESTINATION share/man/man6 COMPONENT server)
  install(FILES ${PROJECT_SOURCE_DIR}/devserver/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
                ${doc_out}/changelog.Debian.gz
          DESTINATION share/doc/esmfamil-server COMPONENT server)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian/esmfamil-server
          DESTINATION share/lintian/overrides COMPONENT server)
endif()

# `cpack` in the build folder: one .deb per program, stripped. Each package's summary is the
# first line of its component's description (no CPACK_PACKAGE_DESCRIPTION_SUMMARY, which
# would head both); CPack indents the other lines. No double quotes in them: CPack writes
# them into its config unescaped.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME esmfamil)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Esmfamil developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PACKAGE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME esmfamil)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME esmfamil-server)
# The receipt signer (share/esmfamil-server/sign-receipt) is a python3 script.
set(CPACK_DEBIAN_SERVER_PACKAGE_RECOMMENDS python3)
string(CONCAT CPACK_COMPONENT_CLIENT_DESCRIPTION
    "online Persian word game (Esm Famil)\n"
    "Esm Famil (name, family) is the Persian word game of categories: each\n"
    "round gives a letter, and every player writes a word starting with it for\n"
    "each category (a name, a city, a country, an animal...), against the\n"
    "clock. This is the desktop client, with the classic, speed and league\n"
    "modes, a single-player word puzzle, chat, leaderboards and a shop; it\n"
    "plays on an esmfamil-server game server.")
string(CONCAT CPACK_COMPONENT_SERVER_DESCRIPTION
    "game server for the Esm Famil Persian word game\n"
    "The server of the Esm Famil word game: accounts, coins and pens, chat,\n"
    "leaderboards and the matches of every mode, kept in an SQLite database,\n"
    "for the esmfamil clients of friends on the same network. It comes with\n"
    "a systemd unit that runs it as a user of its own.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/server/postinst ${PROJECT_SOURCE_DIR}/packaging/server/prerm
    ${PROJECT_SOURCE_DIR}/packaging/server/postrm ${PROJECT_SOURCE_DIR}/packaging/server/conffiles)
set(CPACK_COMPONENTS_ALL server)
if(BUILD_CLIENT)
  list(APPEND CPACK_COMPONENTS_ALL client)
endif()
include(CPack)
