# How a test program's own sources are compiled, on every platform. Compiling GoogleTest's
# macros dominates a build (nine tenths of the native one), and CI has two cores, so the test
# sources (not the engine and game they test, which keep the players' optimised objects) are
# compiled without optimisation, with GoogleTest's header precompiled, several files to one
# compilation so that the header work is done once for them.
function(game_test_code target)
  # A test source compiled inside a batch counts as a header for GCC, which then warns about
  # fixtures in anonymous namespaces: that warning says nothing about a test program.
  target_compile_options(${target} PRIVATE -O0 -Wno-subobject-linkage)
  if(TARGET game_test_pch AND NOT target STREQUAL game_test_pch)
    target_precompile_headers(${target} REUSE_FROM game_test_pch)
  else()
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # GCC writes a precompiled header anew, byte for byte other, in every build, so the compiler
  # cache never finds a source compiled on one again: it would only add its own work.
  set_target_properties(${target} PROPERTIES C_COMPILER_LAUNCHER "" CXX_COMPILER_LAUNCHER "")
  # These share names in their anonymous namespaces with files they would be batched with.
  # Source properties belong to the folder that makes the target, hence set here.
  set(tests ${CMAKE_SOURCE_DIR}/tests)
  set_source_files_properties(
    ${tests}/engine/collision_test.cpp ${tests}/engine/replay_test.cpp
    ${tests}/engine/settings_test.cpp ${tests}/engine/fast_path_test.cpp
    ${tests}/engine/images_test.cpp ${tests}/engine/images_gl1_test.cpp
    ${tests}/engine/gfx_room_test.cpp
    ${tests}/game/spine_test.cpp ${tests}/assets/sounds_test.cpp ${tests}/e2e/screens_test.cpp
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# One precompiled header for every test program of the build that calls game_test_code after
# this: made once, with the flags the given libraries give a test program, so that GCC takes it
# for each of them.
function(game_test_pch)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/game_test_pch.cpp)
  file(WRITE ${source} "")
  add_library(game_test_pch OBJECT ${source})
  target_link_libraries(game_test_pch PRIVATE ${ARGN} GTest::gtest)
  game_test_code(game_test_pch)
endfunction()
