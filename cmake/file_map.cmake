# The file map in docs/building.md ("Where things are") names every top-level folder as
# `NAME/`, every file of scripts/ as `scripts/NAME`, and every folder of tests/ as `tests/NAME/`, so a folder
# or script added without a line there fails the suite.
#   cmake -DROOT=<tree> -DMAP=<page> -P file_map.cmake   checks a tree against a page;
#   include(cmake/file_map.cmake)   adds the check of this tree, and of a small tree with one of
#                                   each omission, to the test suite.
# Folders the top-level .gitignore keeps out (its lines /NAME/, /NAME*/) are builds, not the tree.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  add_test(NAME fileMap.NamesEveryFolderAndScript
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DMAP=${CMAKE_SOURCE_DIR}/docs/building.md
      -P ${CMAKE_CURRENT_LIST_FILE})
  # The check itself, on a tree whose map misses a folder, a hidden folder, a script and a test
  # program's folder, and names the rest; a build folder and a page outside the map are ignored.
  set(bad ${CMAKE_BINARY_DIR}/file_map_bad_tree)
  file(REMOVE_RECURSE ${bad})
  file(WRITE ${bad}/.gitignore "/build*/\n*.swp\n")
  file(WRITE ${bad}/build-x/CMakeCache.txt "")
  file(WRITE ${bad}/named/a.txt "")
  file(WRITE ${bad}/missed/a.txt "")
  file(WRITE ${bad}/.hidden/run "")
  file(WRITE ${bad}/scripts/play "")
  file(WRITE ${bad}/scripts/web-test "")
  file(WRITE ${bad}/tests/engine/a_test.cpp "")
  file(WRITE ${bad}/tests/soak/a_test.cpp "")
  file(WRITE ${bad}/tests/README "")
  file(WRITE ${bad}/map.md "# Building\n\n`missed/` `scripts/web-test` `tests/soak/` are named before the map.\n\n## Where things are\n\n| `named/` | `scripts/` | `tests/` |\n| `scripts/play` | `tests/engine/` |\n\n## After\n\n`missed/` `.hidden/` `scripts/web-test` `tests/soak/`\n")
  add_test(NAME fileMap.OmissionsNamed
    COMMAND ${CMAKE_COMMAND} -DROOT=${bad} -DMAP=${bad}/map.md -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(fileMap.OmissionsNamed PROPERTIES PASS_REGULAR_EXPRESSION
    "folder .hidden/ is not in the map.*folder missed/ is not in the map.*script web-test is not in the map.*test folder soak is not in the map.*4 missing")
  return()
endif()

get_filename_component(ROOT "${ROOT}" ABSOLUTE)
get_filename_component(MAP "${MAP}" ABSOLUTE)
if(NOT IS_DIRECTORY "${ROOT}" OR NOT EXISTS "${MAP}")
  message(FATAL_ERROR "ROOT is not a folder (${ROOT}) or MAP no file (${MAP})")
endif()

# The map: the page from its heading "## Where things are" to the next heading of that level.
file(READ ${MAP} page)
string(FIND "${page}" "\n## Where things are" start)
if(start LESS 0)
  message(FATAL_ERROR "${MAP} has no section '## Where things are'")
endif()
string(SUBSTRING "${page}" ${start} -1 map)
string(SUBSTRING "${map}" 1 -1 rest)
string(FIND "${rest}" "\n## " end)
if(end GREATER_EQUAL 0)
  string(SUBSTRING "${rest}" 0 ${end} map)
endif()

# The builds' folders, from the .gitignore lines that name a top-level folder.
set(ignored "^\\.git$")
if(EXISTS ${ROOT}/.gitignore)
  file(STRINGS ${ROOT}/.gitignore lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^/([^/]+)/$")
      string(REPLACE "." "\\." pattern "${CMAKE_MATCH_1}")
      string(REPLACE "*" ".*" pattern "${pattern}")
      string(APPEND ignored "|^${pattern}$")
    endif()
  endforeach()
endif()

set(missing 0)
macro(expect what name shown)
  string(FIND "${map}" "`${shown}`" at)
  if(at LESS 0)
    message("${what} ${name} is not in the map of ${MAP}")
    math(EXPR missing "${missing} + 1")
  endif()
endmacro()

file(GLOB entries RELATIVE ${ROOT} LIST_DIRECTORIES true ${ROOT}/* ${ROOT}/.*)
list(SORT entries)
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY ${ROOT}/${entry} AND NOT entry MATCHES "${ignored}")
    expect(folder ${entry}/ ${entry}/)
  endif()
endforeach()
file(GLOB scripts RELATIVE ${ROOT}/scripts ${ROOT}/scripts/*)
list(SORT scripts)
foreach(script IN LISTS scripts)
  expect(script ${script} scripts/${script})
endforeach()
file(GLOB testFolders RELATIVE ${ROOT}/tests LIST_DIRECTORIES true ${ROOT}/tests/*)
list(SORT testFolders)
foreach(folder IN LISTS testFolders)
  if(IS_DIRECTORY ${ROOT}/tests/${folder})
    expect("test folder" ${folder} tests/${folder}/)
  endif()
endforeach()

if(missing GREATER 0)
  message(FATAL_ERROR "${missing} missing from the map: add a line for each to ${MAP}")
endif()
list(LENGTH scripts scriptCount)
message("every folder and the ${scriptCount} scripts are in the map")
