# The web build's libraries and link, included by the top-level CMakeLists.txt under Emscripten
# (scripts/web passes the prefix of the SDL libraries it built as GAME_WEB_PREFIX). The engine
# links the same target names as on Linux, so its CMakeLists.txt stays one.
#
# Each library is named by its file: Emscripten's compiler turns -lSDL2 and its kin into a
# request for its own prebuilt copies, which Debian's Emscripten cannot fetch.
set(GAME_WEB_PREFIX "" CACHE PATH "Where scripts/web installed SDL2, SDL2_mixer and SDL2_image")
if(NOT GAME_WEB_PREFIX)
  message(FATAL_ERROR "the web build needs GAME_WEB_PREFIX (scripts/web sets it)")
endif()
foreach(pair "SDL2;libSDL2.a" "SDL2_MIXER;libSDL2_mixer.a" "SDL2_IMAGE;libSDL2_image.a")
  list(GET pair 0 name)
  list(GET pair 1 file)
  if(NOT EXISTS ${GAME_WEB_PREFIX}/lib/${file})
    message(FATAL_ERROR "${GAME_WEB_PREFIX}/lib/${file} is missing (scripts/web builds it)")
  endif()
  add_library(PkgConfig::${name} STATIC IMPORTED)
  set_target_properties(PkgConfig::${name} PROPERTIES
    IMPORTED_LOCATION ${GAME_WEB_PREFIX}/lib/${file}
    INTERFACE_INCLUDE_DIRECTORIES ${GAME_WEB_PREFIX}/include/SDL2)
endforeach()
# The mixer and the image library call into SDL.
set_property(TARGET PkgConfig::SDL2_MIXER PkgConfig::SDL2_IMAGE PROPERTY INTERFACE_LINK_LIBRARIES PkgConfig::SDL2)

# The page's program: stone-drift.js and .wasm. With PACKED, the assets are packed beside them
# as stone-drift.data, at /assets in the program's file system, so that the game's
# "../assets/..." from the working folder / finds them unchanged; without, the page itself puts
# them there, made by the asset generator in the browser (web_asset_maker).
function(web_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "PACKED" "" "")
  file(WRITE ${CMAKE_BINARY_DIR}/sdl-js-functions.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME stone-drift SUFFIX .js)
  # The game's main function waits in qeForever while the browser runs the frames
  # (qe/src/platform_web.cpp): only the functions between main and that wait are rewritten for
  # it, about 9 KB, where rewriting every function adds two fifths to the program. (The
  # optimiser folds those with a single caller into it, and then warns that it found no
  # function of their name: the list holds them for a build in which it does not.)
  set(waiting "'main','__main_argc_argv','__original_main','qeEntryPoint*','gameMain*','qeForever*','qei::platformForever*'")
  target_link_options(${target} PRIVATE
    -O2
    # WebGL 2 is OpenGL ES 3.0, which the engine's GLES3 backend draws with.
    -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH
    -sASYNCIFY "-sASYNCIFY_ONLY=[${waiting}]" "-sASYNCIFY_IMPORTS=['webWaitForLoopEnd']"
    # The page sets the settings (ENV) and tests read back what the game wrote (FS).
    "-sEXPORTED_RUNTIME_METHODS=['FS','ENV','ccall','addRunDependency','removeRunDependency']"
    # SDL's audio, built apart from Emscripten, calls these from its JavaScript. (From a file:
    # CMake would double their dollar signs on the command line.)
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/sdl-js-functions.json)
  # The pictures and sounds one by one, in the sorted order GLOB gives: a folder would be packed
  # in the order its file system lists it, which differs between two checkouts. (One argument
  # each, so that a folder's name with spaces stays whole.) A changed one packs the data again.
  if(NOT arg_PACKED)
    return()
  endif()
  file(GLOB packed CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/img/* ${CMAKE_SOURCE_DIR}/assets/snd/*)
  foreach(file ${packed})
    file(RELATIVE_PATH inside ${CMAKE_SOURCE_DIR} ${file})
    target_link_options(${target} PRIVATE "--preload-file=${file}@/${inside}")
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${packed})
endfunction()

# The asset generator for the page: stone-drift-assets.js and .wasm, some 40 KB compressed where
# the sounds and pictures it writes are 2.2 MB that hardly compress. The page runs it once
# (stoneDriftAssets(), then callMain with a folder) and copies what it wrote into the game's
# file system, the same bytes as the committed assets.
function(web_asset_maker target)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME stone-drift-assets SUFFIX .js)
  target_link_options(${target} PRIVATE -O2 -sMODULARIZE -sEXPORT_NAME=stoneDriftAssets
    -sINVOKE_RUN=0 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH
    "-sEXPORTED_RUNTIME_METHODS=['FS','callMain']")
endfunction()
