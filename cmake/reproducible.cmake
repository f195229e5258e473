# No build path in what the compilers make: the source tree, and the build folder where it lies
# outside it, are written as "." in file names of assertions and in debugging information, so
# that two clones in different folders build the same bytes (scripts/reproducible.sh has the
# rest). Included by the top-level CMakeLists.txt, and by scripts/sdl-deps.sh into every SDL
# library's own build (CMAKE_PROJECT_INCLUDE). Each flag is one argument, so a folder's name
# with spaces stays whole.
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.")
string(FIND "${CMAKE_BINARY_DIR}/" "${CMAKE_SOURCE_DIR}/" binary_in_source)
if(NOT binary_in_source EQUAL 0)
  add_compile_options("-ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
endif()
