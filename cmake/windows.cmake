# The Windows build's libraries, included by the top-level CMakeLists.txt when cross-building
# with cmake/windows-x64.cmake (scripts/windows passes the SDL prefix as CMAKE_FIND_ROOT_PATH).
# The engine links the same target names as on Linux, so its CMakeLists.txt stays one.
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
# The image library reads PNG with its bundled code, yet its package file asks for libpng
# whenever PNG is on; the DLL needs nothing of the sort, so a stand-in answers for it.
if(NOT TARGET PNG::PNG)
  add_library(PNG::PNG INTERFACE IMPORTED)
endif()
find_package(SDL2_image REQUIRED CONFIG)
find_package(OpenGL REQUIRED)

# Each library's headers and definitions from its package, and its import library by a path
# relative to the folder the program links in: the linker orders a program's imports by the
# paths of the libraries they come from, and an absolute path would sort this clone's folder
# against the system's libraries, so that two clones in different folders built programs with
# their imports in different orders.
foreach(pair "SDL2;SDL2::SDL2;SDL2" "SDL2_MIXER;SDL2_mixer::SDL2_mixer;SDL2_mixer"
    "SDL2_IMAGE;SDL2_image::SDL2_image;SDL2_image")
  list(GET pair 0 name)
  list(GET pair 1 target)
  list(GET pair 2 file)
  get_target_property(implib ${target} IMPORTED_IMPLIB_RELEASE)
  if(NOT implib)
    get_target_property(implib ${target} IMPORTED_IMPLIB)
  endif()
  get_filename_component(libdir ${implib} DIRECTORY)
  # The DLLs themselves, which programs that run in the build folder need beside them (the
  # links below name no target that would carry them).
  get_target_property(dll ${target} IMPORTED_LOCATION_RELEASE)
  if(NOT dll)
    get_target_property(dll ${target} IMPORTED_LOCATION)
  endif()
  list(APPEND GAME_SDL_DLLS ${dll})
  add_library(PkgConfig::${name} INTERFACE IMPORTED)
  set_target_properties(PkgConfig::${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>"
    INTERFACE_COMPILE_DEFINITIONS "$<TARGET_PROPERTY:${target},INTERFACE_COMPILE_DEFINITIONS>"
    INTERFACE_LINK_OPTIONS "-L$<PATH:RELATIVE_PATH,${libdir},$<TARGET_PROPERTY:BINARY_DIR>>"
    INTERFACE_LINK_LIBRARIES -l:lib${file}.dll.a)
endforeach()
# The programs have WinMain or their own main; SDL must not rename main.
add_compile_definitions(SDL_MAIN_HANDLED)
# printf and its kin as C99 has them (%zu, %lld) rather than the old system library's.
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)
# Nothing but the SDL DLLs beside a program: the C++ runtime, libgcc and winpthread go inside.
add_link_options(-static-libgcc -static-libstdc++ -static)

# A player's program: a GUI program, so no console window opens with it, named as players
# see it (the game's stone-drift.exe: Task Manager and the task bar show that name).
function(windows_program target name)
  target_link_options(${target} PRIVATE -mwindows)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} SUFFIX .exe)
endfunction()

# The game's icon and version in its program (dist/windows.rc.in, through mingw's windres):
# the same version as the Debian package's, from the top-level CMakeLists.txt.
enable_language(RC)
function(windows_resources target)
  set(GAME_ICON_ICO ${CMAKE_SOURCE_DIR}/assets/icon/stone-drift.ico)
  string(SUBSTRING ${GAME_RELEASE_DATE} 0 4 GAME_RELEASE_YEAR)
  configure_file(${CMAKE_SOURCE_DIR}/dist/windows.rc.in ${CMAKE_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/${target}.rc)
  # windres reads the icon while it compiles: a new icon compiles the resources again.
  set_source_files_properties(${CMAKE_BINARY_DIR}/${target}.rc PROPERTIES OBJECT_DEPENDS ${GAME_ICON_ICO})
endfunction()
