# The drawing room (qe/src/gfx/) is the only place of the engine that speaks GL: no other file
# of qe/src includes a GL or freeglut header, names a GL type or constant, or calls gl*/glut*.
#   cmake -DENGINE_DIR=<dir> -P gfx_room.cmake   checks a tree and fails naming each offence;
#   include(cmake/gfx_room.cmake)                adds that check of qe/src to the test suite.
# Comments after // are not read: they may name the calls they explain.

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
  return()
endif()

if(NOT IS_DIRECTORY "${ENGINE_DIR}")
  message(FATAL_ERROR "ENGINE_DIR is not a folder: ${ENGINE_DIR}")
endif()

set(word "(^|[^A-Za-z0-9_])")  # what may stand before a name: not part of a longer one
file(GLOB_RECURSE files RELATIVE ${ENGINE_DIR} ${ENGINE_DIR}/*.h ${ENGINE_DIR}/*.cpp)
list(FILTER files EXCLUDE REGEX "^gfx/")
list(SORT files)
set(wrong 0)
foreach(file IN LISTS files)
  file(STRINGS ${ENGINE_DIR}/${file} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]((GL|GLES[0-9]*|EGL|KHR)/[^>\"]*|SDL_opengl[^>\"]*)[>\"]")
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
