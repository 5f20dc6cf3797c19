# A build folder anywhere finds the source tree's assets and server data the way a program in
# the source tree does (FindAssetsDir, FindDataDir walk up from the program): links to them.
if(BUILD_CLIENT)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/assets ${PROJECT_BINARY_DIR}/assets SYMBOLIC)
endif()
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/devserver)
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/devserver/data ${PROJECT_BINARY_DIR}/devserver/data SYMBOLIC)

# Where `cmake --install` puts the programs: binaries in bin, read-only data in share. The
# programs find their data from their own place (<prefix>/bin/.. /share/...), so keep these
# paths in step with app/App.cpp (FindAssetsDir) and devserver/src/Settings.cpp (FindDataDir).
if(BUILD_CLIENT)
  install(PROGRAMS $<TARGET_FILE:client> DESTINATION bin RENAME esmfamil COMPONENT client)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION share/esmfamil/assets COMPONENT client)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/esmfamil.desktop DESTINATION share/applications
          COMPONENT client)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/pictures/ui/emblem.png
          DESTINATION share/icons/hicolor/256x256/apps RENAME esmfamil.png COMPONENT client)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/esmfamil COMPONENT client)
endif()
if(TARGET devserver)
  install(PROGRAMS $<TARGET_FILE:devserver> DESTINATION bin RENAME esmfamil-server COMPONENT server)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/devserver/data/ DESTINATION share/esmfamil-server/data
          COMPONENT server PATTERN "devserver.db*" EXCLUDE PATTERN ".gitignore" EXCLUDE)
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/sign-receipt DESTINATION bin RENAME esmfamil-sign-receipt
          COMPONENT server)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/esmfamil-server.service DESTINATION lib/systemd/system
          COMPONENT server)
  install(FILES ${PROJECT_SOURCE_DIR}/devserver/README.md DESTINATION share/doc/esmfamil-server
          COMPONENT server)
endif()

# `cpack` in the build folder: one .deb per program.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME esmfamil)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "esmfamil")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Online Persian word game")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "esmfamil developers <dev@esmfamil.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME esmfamil)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME esmfamil-server)
set(CPACK_COMPONENT_CLIENT_DESCRIPTION "Esm Famil game client\n The desktop client of an online Persian word game.")
set(CPACK_COMPONENT_SERVER_DESCRIPTION
    "Esm Famil game server\n The game server, with a systemd unit that runs it as its own user.")
# The receipt signer (bin/esmfamil-sign-receipt) is a python3 script.
set(CPACK_DEBIAN_SERVER_PACKAGE_RECOMMENDS python3)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/server/postinst)
set(CPACK_COMPONENTS_ALL server)
if(BUILD_CLIENT)
  list(APPEND CPACK_COMPONENTS_ALL client)
endif()
include(CPack)
