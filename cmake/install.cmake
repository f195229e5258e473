# cmake --install <build> --prefix P: the program as P/bin/game, its assets in P/share/game/
# (where the engine looks beside an installed program), a desktop entry and an icon.
# The data folder's name is the game's (game/CMakeLists.txt), which tells the engine the same.
install(TARGETS game RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/img ${CMAKE_SOURCE_DIR}/assets/snd
  DESTINATION share/${GAME_DATA_FOLDER}/assets)
install(FILES ${CMAKE_SOURCE_DIR}/dist/stone-drift.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/stone-drift.svg
  DESTINATION share/icons/hicolor/scalable/apps)
