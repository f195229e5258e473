# The drawing room (qe/src/gfx/) is the only place of the engine that speaks GL: no other file
# of qe/src includes a GL or freeglut header, names a GL type or constant, or calls gl*/glut*.
# The game reaches GL through the engine's subset header alone: no file of game/ includes a GL
# header, only game/engine/gl.h includes the subset (qe_gl.h), and every GL name a game file
# uses is one the subset declares.
#   cmake -DENGINE_DIR=<dir> -P gfx_room.cmake               checks an engine tree;
#   cmake -DGAME_DIR=<dir> -DSUBSET=<qe_gl.h> -P gfx_room.cmake   checks a game tree;
#   include(cmake/gfx_room.cmake)    adds both checks, of qe/src and of game/, to the test suite.
# Each fails naming each offence. Comments after // are not read: they may name the calls they
# explain.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  add_test(NAME gfxRoom.OnlyTheRoomSpeaksGl
    COMMAND ${CMAKE_COMMAND} -DENGINE_DIR=${CMAKE_SOURCE_DIR}/qe/src -P ${CMAKE_CURRENT_LIST_FILE})
  # The check itself, on a small tree with one offence of each kind and files that must pass.
  set(bad ${CMAKE_BINARY_DIR}/gfx_room_bad_tree)
  file(REMOVE_RECURSE ${bad})
  file(WRITE ${bad}/gfx/gfx_gl1.cpp "#include <GL/gl.h>\nvoid f() { glBegin(GL_LINES); }\n")
  file(WRITE ${bad}/a_header.cpp "#include <SDL.h>\n  #  include <GL/freeglut.h>\n")
  file(WRITE ${bad}/b_opengl.cpp "#include <SDL_opengl.h>\n")
  file(WRITE ${bad}/c_call.cpp "void f() { x(); glVertex2i (1, 2); } // glEnd() here is fine\n")
  file(WRITE ${bad}/d_glut.h "inline void g() { ::glutWireSphere(1, 2, 3); }\n")
  file(WRITE ${bad}/e_names.cpp "GLuint t = 0;\nint m = GL_MODELVIEW;\n")
  file(WRITE ${bad}/f_fine.cpp
    "// glClear(): drawn through the room\nvoid f() { SDL_GL_SwapWindow(w); qeGlutReady(); gfx::glutReady(); }\n")
  add_test(NAME gfxRoom.OffencesNamed
    COMMAND ${CMAKE_COMMAND} -DENGINE_DIR=${bad} -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(gfxRoom.OffencesNamed PROPERTIES PASS_REGULAR_EXPRESSION
    "a_header.cpp includes GL/freeglut.h.*b_opengl.cpp includes SDL_opengl.h.*c_call.cpp:1 calls glVertex2i.*d_glut.h:1 calls glutWireSphere.*e_names.cpp:1 names GLuint.*e_names.cpp:2 names GL_MODELVIEW.*6 offence")

  set(subset ${CMAKE_SOURCE_DIR}/qe/include/qe_gl.h)
  add_test(NAME gfxRoom.TheGameSpeaksOnlyTheEnginesGl
    COMMAND ${CMAKE_COMMAND} -DGAME_DIR=${CMAKE_SOURCE_DIR}/game -DSUBSET=${subset}
      -P ${CMAKE_CURRENT_LIST_FILE})
  # The check of the game, on a small tree with one offence of each kind and files that pass.
  set(bad ${CMAKE_BINARY_DIR}/gfx_room_bad_game)
  file(REMOVE_RECURSE ${bad})
  file(WRITE ${bad}/engine/gl.h "#include \"qe_gl.h\"\n")
  file(WRITE ${bad}/world/a_system.cpp "#include <GL/gl.h>\n")
  file(WRITE ${bad}/world/b_direct.cpp "#include \"qe_gl.h\"\n")
  file(WRITE ${bad}/world/c_call.cpp "void f() { glBegin(GL_QUADS); glVertex2i (1, 2); } // glRotatef() is fine here\n")
  file(WRITE ${bad}/world/d_names.h "GLuint t = 0;\nint m = GL_LINES;\n")
  file(WRITE ${bad}/world/e_es.cpp "  #  include <GLES3/gl3.h>\n")
  file(WRITE ${bad}/world/f_fine.cpp
    "#include \"engine/gl.h\"\nvoid f() { glMatrixMode(GL_MODELVIEW); GLfloat x = 0; qeGLM12f(m); glColor3f(x, 1, 1); }\n")
  add_test(NAME gfxRoom.TheGamesOffencesNamed
    COMMAND ${CMAKE_COMMAND} -DGAME_DIR=${bad} -DSUBSET=${subset} -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(gfxRoom.TheGamesOffencesNamed PROPERTIES PASS_REGULAR_EXPRESSION
    "world/a_system.cpp includes GL/gl.h.*world/b_direct.cpp includes qe_gl.h.*world/c_call.cpp:1 calls glVertex2i.*world/d_names.h:1 names GLuint.*world/d_names.h:2 names GL_LINES.*world/e_es.cpp includes GLES3/gl3.h.*6 offence")
  return()
endif()

set(word "(^|[^A-Za-z0-9_])")  # what may stand before a name: not part of a longer one
set(glHeader "^[ \t]*#[ \t]*include[ \t]*[<\"]((GL|GLES[0-9]*|EGL|KHR)/[^>\"]*|SDL_opengl[^>\"]*)[>\"]")

if(DEFINED GAME_DIR)
  if(NOT IS_DIRECTORY "${GAME_DIR}" OR NOT EXISTS "${SUBSET}")
    message(FATAL_ERROR "GAME_DIR is not a folder (${GAME_DIR}) or SUBSET no file (${SUBSET})")
  endif()
  # The names the subset declares: its functions, types and constants.
  file(STRINGS ${SUBSET} declared REGEX "^(void|typedef|#define) ")
  set(allowed "")
  foreach(line IN LISTS declared)
    if(line MATCHES "^#define (GL_[A-Z0-9_]+)")
      list(APPEND allowed ${CMAKE_MATCH_1})
    elseif(line MATCHES "^typedef [a-z ]+ (GL[a-z]+);")
      list(APPEND allowed ${CMAKE_MATCH_1})
    elseif(line MATCHES "^void (gl[A-Z][A-Za-z0-9_]*)\\(")
      list(APPEND allowed ${CMAKE_MATCH_1})
    endif()
  endforeach()
  file(GLOB_RECURSE files RELATIVE ${GAME_DIR} ${GAME_DIR}/*.h ${GAME_DIR}/*.cpp)
  list(SORT files)
  set(wrong 0)
  foreach(file IN LISTS files)
    file(STRINGS ${GAME_DIR}/${file} lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(line MATCHES "${glHeader}")
        message("${file} includes ${CMAKE_MATCH_1}: the game's GL is engine/gl.h")
        math(EXPR wrong "${wrong} + 1")
        continue()
      endif()
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"](qe_gl\\.h)[>\"]" AND
         NOT file STREQUAL "engine/gl.h")
        message("${file} includes qe_gl.h: reach it through engine/gl.h")
        math(EXPR wrong "${wrong} + 1")
        continue()
      endif()
      string(REGEX REPLACE "//.*$" "" code "${line}")
      # Every GL name of the line, each checked against the subset.
      string(REGEX MATCHALL "[A-Za-z0-9_]+" names "${code}")
      foreach(name IN LISTS names)
        if(NOT name MATCHES "^(gl[A-Z][A-Za-z0-9_]*|GL_[A-Z0-9_]+|GL[a-z]+)$")
          continue()
        endif()
        list(FIND allowed ${name} at)
        if(at LESS 0)
          if(name MATCHES "^gl[A-Z]")
            message("${file}:${number} calls ${name}: not in the engine's GL (qe_gl.h)")
          else()
            message("${file}:${number} names ${name}: not in the engine's GL (qe_gl.h)")
          endif()
          math(EXPR wrong "${wrong} + 1")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(wrong GREATER 0)
    message(FATAL_ERROR "${wrong} offence(s) in ${GAME_DIR}: the game speaks the engine's GL only")
  endif()
  list(LENGTH files count)
  message("${count} files of the game, GL reached through engine/gl.h only")
  return()
endif()

if(NOT IS_DIRECTORY "${ENGINE_DIR}")
  message(FATAL_ERROR "ENGINE_DIR is not a folder: ${ENGINE_DIR}")
endif()

file(GLOB_RECURSE files RELATIVE ${ENGINE_DIR} ${ENGINE_DIR}/*.h ${ENGINE_DIR}/*.cpp)
list(FILTER files EXCLUDE REGEX "^gfx/")
list(SORT files)
set(wrong 0)
foreach(file IN LISTS files)
  file(STRINGS ${ENGINE_DIR}/${file} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "${glHeader}")
      message("${file} includes ${CMAKE_MATCH_1}: only qe/src/gfx/ may")
      math(EXPR wrong "${wrong} + 1")
      continue()
    endif()
    string(REGEX REPLACE "//.*$" "" code "${line}")
    string(REPLACE "gfx::" "gfx_" code "${code}")  # the room's own calls, named as GL's are
    if(code MATCHES "${word}((gl|glut)[A-Z][A-Za-z0-9_]*)[ \t]*\\(")
      message("${file}:${number} calls ${CMAKE_MATCH_2}: draw through gfx:: (qe/src/gfx/)")
      math(EXPR wrong "${wrong} + 1")
    elseif(code MATCHES "${word}(GL_[A-Z0-9_]+|GL[a-z]+)([^A-Za-z0-9_]|$)")
      message("${file}:${number} names ${CMAKE_MATCH_2}: GL's names belong in qe/src/gfx/")
      math(EXPR wrong "${wrong} + 1")
    endif()
  endforeach()
endforeach()

if(wrong GREATER 0)
  message(FATAL_ERROR "${wrong} offence(s) in ${ENGINE_DIR}: GL is spoken in qe/src/gfx/ only")
endif()
list(LENGTH files count)
message("${count} files outside gfx/, none speaks GL")
