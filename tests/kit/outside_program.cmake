# What every test program built outside the game's own build shares (the Windows program's
# end-to-end tests, the package's tests): the language and warnings, and the libraries the kit
# reads pictures and the X server with.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
add_compile_options(-Wall -Wextra)

find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
find_package(X11 REQUIRED)
find_package(GTest REQUIRED)
