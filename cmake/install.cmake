# cmake --install <build> --prefix P: the program as P/bin/game, its assets in P/share/game/
# (where the engine looks beside an installed program), a desktop entry and an icon.
# The engine learns the data folder's name from here, so the two cannot drift apart.
set(GAME_DATA_FOLDER game)
target_compile_definitions(viviriv PRIVATE "QE_DATA_FOLDER=\"${GAME_DATA_FOLDER}\"")
install(TARGETS game RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/img ${CMAKE_SOURCE_DIR}/assets/snd
  DESTINATION share/${GAME_DATA_FOLDER}/assets)
install(FILES ${CMAKE_SOURCE_DIR}/dist/stone-drift.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/stone-drift.svg
  DESTINATION share/icons/hicolor/scalable/apps)
