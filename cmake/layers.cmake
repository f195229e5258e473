# The layers of game/, top to bottom. A file may include headers of its own folder and of the
# folders below it, never of one above; every quoted include is rooted at game/ ("math/vec3.h"),
# except the engine's own "qe.h" and "qe_gl.h", which sit below them all.
#   cmake -DGAME_DIR=<dir> -P layers.cmake   checks a tree and fails naming each wrong include;
#   include(cmake/layers.cmake)              adds that check of game/ to the test suite.
set(GAME_LAYERS main shell play overlay world math engine)  # main: the files in game/ itself

if(NOT CMAKE_SCRIPT_MODE_FILE)
  add_test(NAME layers.IncludesPointDown
    COMMAND ${CMAKE_COMMAND} -DGAME_DIR=${CMAKE_SOURCE_DIR}/game -P ${CMAKE_CURRENT_LIST_FILE})
  # The check itself, on a small tree with one include of each wrong kind: it must name them all.
  set(bad ${CMAKE_BINARY_DIR}/layers_bad_tree)
  file(WRITE ${bad}/world/rock.cpp "#include \"world/rock.h\"\n#include \"play/play.h\"\n")
  file(WRITE ${bad}/math/mat9.h "#include \"vec3.h\"\n#include <cmath>\n")
  file(WRITE ${bad}/engine/binding.h "#include \"qe.h\"\n  #  include \"shell/shell.h\"\n")
  file(WRITE ${bad}/tools/extra.cpp "#include \"math/vec3.h\"\n")
  add_test(NAME layers.WrongIncludesNamed
    COMMAND ${CMAKE_COMMAND} -DGAME_DIR=${bad} -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(layers.WrongIncludesNamed PROPERTIES PASS_REGULAR_EXPRESSION
    "engine/binding.h includes shell/shell.h.*math/mat9.h includes vec3.h.*tools/extra.cpp is in a folder that is not a layer.*world/rock.cpp includes play/play.h.*4 wrong")
  return()
endif()

if(NOT IS_DIRECTORY "${GAME_DIR}")
  message(FATAL_ERROR "GAME_DIR is not a folder: ${GAME_DIR}")
endif()

# The rank of a file's layer: 0 at the top. -1 for a folder that is not a layer.
function(layer_rank folder out)
  if(folder STREQUAL "")
    set(folder main)
  endif()
  list(FIND GAME_LAYERS "${folder}" rank)
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${GAME_DIR} ${GAME_DIR}/*.h ${GAME_DIR}/*.cpp)
list(SORT files)
set(wrong 0)
foreach(file IN LISTS files)
  get_filename_component(folder ${file} DIRECTORY)
  layer_rank("${folder}" rank)
  if(rank LESS 0)
    message("${file} is in a folder that is not a layer: add it to GAME_LAYERS in cmake/layers.cmake")
    math(EXPR wrong "${wrong} + 1")
    continue()
  endif()
  file(STRINGS ${GAME_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" target "${line}")
    if(target STREQUAL "qe.h" OR target STREQUAL "qe_gl.h")
      continue()
    endif()
    if(NOT target MATCHES "^([a-z_]+)/[^/]+$")
      message("${file} includes ${target}: name it from game/, as \"folder/file.h\"")
      math(EXPR wrong "${wrong} + 1")
      continue()
    endif()
    layer_rank("${CMAKE_MATCH_1}" target_rank)
    if(target_rank LESS 1)  # main has no headers
      message("${file} includes ${target}: not a folder of game/")
      math(EXPR wrong "${wrong} + 1")
    elseif(target_rank LESS rank)
      message("${file} includes ${target}: ${CMAKE_MATCH_1}/ is above ${folder}/")
      math(EXPR wrong "${wrong} + 1")
    endif()
  endforeach()
endforeach()

string(REPLACE ";" " > " order "${GAME_LAYERS}")
if(wrong GREATER 0)
  message(FATAL_ERROR "${wrong} wrong include(s) in ${GAME_DIR}; the layers, top down: ${order}")
endif()
list(LENGTH files count)
message("${count} files, every include points down: ${order}")
