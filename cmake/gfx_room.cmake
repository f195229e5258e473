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
  file(WRITE ${bad}/g_part.inc "glEnd();\n")
  add_test(NAME gfxRoom.OffencesNamed
    COMMAND ${CMAKE_COMMAND} -DENGINE_DIR=${bad} -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(gfxRoom.OffencesNamed PROPERTIES PASS_REGULAR_EXPRESSION
    "a_header.cpp includes GL/freeglut.h.*b_opengl.cpp includes SDL_opengl.h.*c_call.cpp:1 calls glVertex2i.*d_glut.h:1 calls glutWireSphere.*e_names.cpp:1 names GLuint.*e_names.cpp:2 names GL_MODELVIEW.*g_part.inc:1 calls glEnd.*7 offence")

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
  file(WRITE ${bad}/world/g_part.inc "#include <GL/gl.h>\nglBegin(GL_QUADS);\n")
  file(WRITE ${bad}/world/h_part.hpp "inline void h() { glFlush(); }\n")
  file(WRITE ${bad}/world/f_fine.cpp
    "#include \"engine/gl.h\"\nvoid f() { glMatrixMode(GL_MODELVIEW); GLfloat x = 0; qeGLM12f(m); glColor3f(x, 1, 1); }\n")
  add_test(NAME gfxRoom.TheGamesOffencesNamed
    COMMAND ${CMAKE_COMMAND} -DGAME_DIR=${bad} -DSUBSET=${subset} -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(gfxRoom.TheGamesOffencesNamed PROPERTIES PASS_REGULAR_EXPRESSION
    "world/a_system.cpp includes GL/gl.h.*world/b_direct.cpp includes qe_gl.h.*world/c_call.cpp:1 calls glVertex2i.*world/d_names.h:1 names GLuint.*world/d_names.h:2 names GL_LINES.*world/e_es.cpp includes GLES3/gl3.h.*world/g_part.inc includes GL/gl.h.*world/h_part.hpp:1 calls glFlush.*8 offence")
  return()
endif()

set(word "(^|[^A-Za-z0-9_])")  # what may stand before a name: not part of a longer one
set(glHeader "^[ \t]*#[ \t]*include[ \t]*[<\"]((GL|GLES[0-9]*|EGL|KHR)/[^>\"]*|SDL_opengl[^>\"]*)[>\"]")

# One walk over either tree, line by line: the game's (GAME_DIR) or the engine's (ENGINE_DIR).
if(DEFINED GAME_DIR)
  if(NOT IS_DIRECTORY "${GAME_DIR}" OR NOT EXISTS "${SUBSET}")
    message(FATAL_ERROR "GAME_DIR is not a folder (${GAME_DIR}) or SUBSET no file (${SUBSET})")
  endif()
  set(dir ${GAME_DIR})
  # The names the subset declares: its functions, types and constants.
  file(STRINGS ${SUBSET} declared REGEX "^(void|typedef|#define) ")
  set(allowed "")
  foreach(line IN LISTS declared)
    # One pattern: if() evaluates every MATCHES of a condition, and the last sets the match.
    if(line MATCHES "^(#define|typedef [a-z ]+|void) (GL_[A-Z0-9_]+|GL[a-z]+;|gl[A-Z][A-Za-z0-9_]*\\()")
      string(REGEX REPLACE "[;(]$" "" name "${CMAKE_MATCH_2}")
      list(APPEND allowed ${name})
    endif()
  endforeach()
  set(headerAdvice "the game's GL is engine/gl.h")
else()
  if(NOT IS_DIRECTORY "${ENGINE_DIR}")
    message(FATAL_ERROR "ENGINE_DIR is not a folder: ${ENGINE_DIR}")
  endif()
  set(dir ${ENGINE_DIR})
  set(headerAdvice "only qe/src/gfx/ may")
endif()

# Every file the compiler may read: sources, headers and the fragments a source includes.
set(patterns)
foreach(ext h hh hpp hxx inc inl ipp tcc c cc cpp cxx)
  list(APPEND patterns ${dir}/*.${ext})
endforeach()
file(GLOB_RECURSE files RELATIVE ${dir} ${patterns})
if(NOT DEFINED GAME_DIR)
  list(FILTER files EXCLUDE REGEX "^gfx/")
endif()
list(SORT files)
set(wrong 0)
foreach(file IN LISTS files)
  file(STRINGS ${dir}/${file} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "${glHeader}")
      message("${file} includes ${CMAKE_MATCH_1}: ${headerAdvice}")
      math(EXPR wrong "${wrong} + 1")
      continue()
    endif()
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(DEFINED GAME_DIR)
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"](qe_gl\\.h)[>\"]" AND
         NOT file STREQUAL "engine/gl.h")
        message("${file} includes qe_gl.h: reach it through engine/gl.h")
        math(EXPR wrong "${wrong} + 1")
        continue()
      endif()
      # Every GL name of the line, each checked against the subset.
      string(REGEX MATCHALL "[A-Za-z0-9_]+" names "${code}")
      foreach(name IN LISTS names)
        if(NOT name MATCHES "^(gl[A-Z][A-Za-z0-9_]*|GL_[A-Z0-9_]+|GL[a-z]+)$")
          continue()
        endif()
        list(FIND allowed ${name} at)
        if(at LESS 0)
          set(what names)
          if(name MATCHES "^gl[A-Z]")
            set(what calls)
          endif()
          message("${file}:${number} ${what} ${name}: not in the engine's GL (qe_gl.h)")
          math(EXPR wrong "${wrong} + 1")
        endif()
      endforeach()
      continue()
    endif()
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

list(LENGTH files count)
if(DEFINED GAME_DIR)
  if(wrong GREATER 0)
    message(FATAL_ERROR "${wrong} offence(s) in ${dir}: the game speaks the engine's GL only")
  endif()
  message("${count} files of the game, GL reached through engine/gl.h only")
else()
  if(wrong GREATER 0)
    message(FATAL_ERROR "${wrong} offence(s) in ${dir}: GL is spoken in qe/src/gfx/ only")
  endif()
  message("${count} files outside gfx/, none speaks GL")
endif()
