# What an install adds beyond the program and its resources: the man page, the systemd
# user unit and the package's documents; then the Debian package itself, which CPack
# builds from the same install (tools/package.sh), its dependencies computed from the
# binaries.

# The man page and the unit name the folders Quaverly is installed in, so they are
# written when it is installed, for the prefix of that install (cmake --install
# --prefix, or /usr in the package), and compressed as Debian keeps them.
set(QV_INSTALLED ${CMAKE_BINARY_DIR}/installed)
install(CODE "
  set(CMAKE_INSTALL_FULL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  set(CMAKE_INSTALL_FULL_DATADIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
  set(QV_USER_UNIT_DIR \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/user\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/resources/man/quaverly.1\" \"${QV_INSTALLED}/quaverly.1\" @ONLY)
  configure_file(\"${PROJECT_SOURCE_DIR}/resources/systemd/quaverly.service.in\"
                 \"${QV_INSTALLED}/quaverly.service\" @ONLY)
  configure_file(\"${PROJECT_SOURCE_DIR}/resources/debian/changelog\" \"${QV_INSTALLED}/changelog\" @ONLY)
  execute_process(COMMAND gzip -9nf \"${QV_INSTALLED}/quaverly.1\" \"${QV_INSTALLED}/changelog\"
                  COMMAND_ERROR_IS_FATAL ANY)
")
# The players under lib/ (QV_PLAYERS_INSTALL_DIR), where they are found as resources.
install(CODE "
  set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/quaverly/players\")
  if(NOT IS_SYMLINK \"\${link}\")
    file(REMOVE_RECURSE \"\${link}\")  # an older install's folder
  endif()
  get_filename_component(parent \"\${link}\" DIRECTORY)
  file(MAKE_DIRECTORY \"\${parent}\")
  file(CREATE_LINK ../../${QV_PLAYERS_INSTALL_DIR} \"\${link}\" SYMBOLIC)
")

# The built-in player is linked statically on purpose (players/sim); lintian is told so.
install(FILES resources/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME quaverly)

install(FILES ${QV_INSTALLED}/quaverly.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QV_INSTALLED}/quaverly.service DESTINATION lib/systemd/user)
install(FILES resources/debian/copyright ${QV_INSTALLED}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quaverly)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quaverly)
set(CPACK_PACKAGE_VENDOR "The Quaverly Developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The install runs with the package's own prefix, /usr, under a staging folder, so what
# is written at install time names /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Quaverly Developers <developers@quaverly.example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Announcing on the network needs the daemon; the other players need their programs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "avahi-daemon")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "mpd, mpv, mpv-mpris")
# The synopsis, then the long description; CPack indents it as the control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "web remote for the music player
Quaverly turns the computer that runs the music player into a small web
server: web pages, a JSON API and a phone app control the player and show
what is playing, and its track database searches and browses the whole
library. It drives its built-in player, the Music Player Daemon, or a
desktop player over MPRIS.

It runs with a window or as a systemd user service, announces itself on
the local network over DNS-SD, and shows the phone app's address as a QR
code.")
include(CPack)
