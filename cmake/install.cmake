# cmake --install <build> --prefix P: the program as P/bin/game, its assets in P/share/game/
# (where the engine looks beside an installed program), a desktop entry, the icon and the
# software centres' listing. The Debian package's build (GAME_PACKAGE) has the program as
# P/games/stone-drift and its assets in P/share/games/stone-drift/, and adds the files every
# Debian package carries (cmake/package.cmake). The names come from game/CMakeLists.txt, which
# tells the engine the same.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS game RUNTIME DESTINATION ${GAME_PROGRAM_DIR})
# Whatever the checkout's umask made of them.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/img ${CMAKE_SOURCE_DIR}/assets/snd
  DESTINATION share/${GAME_DATA_FOLDER}/assets
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

# The desktop entry starts the program by its installed name (the package's by its full path:
# /usr/games is not on every session's PATH) and names the window's class, so a desktop
# shows the running game under the entry's name and icon.
if(GAME_PACKAGE)
  set(GAME_PACKAGE_PREFIX /usr)
  set(GAME_DESKTOP_EXEC ${GAME_PACKAGE_PREFIX}/${GAME_PROGRAM_DIR}/${GAME_PROGRAM})
else()
  set(GAME_DESKTOP_EXEC ${GAME_PROGRAM})
endif()
configure_file(${CMAKE_SOURCE_DIR}/dist/stone-drift.desktop.in
  ${CMAKE_BINARY_DIR}/dist/stone-drift.desktop @ONLY)
# Software centres find the listing by the game's id.
configure_file(${CMAKE_SOURCE_DIR}/dist/stone-drift.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/dist/${GAME_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/stone-drift.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/assets/icon/stone-drift.svg
  DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_BINARY_DIR}/dist/${GAME_APP_ID}.metainfo.xml DESTINATION share/metainfo)
