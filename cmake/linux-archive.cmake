# The Linux archive's program (scripts/linux, GAME_LINUX_ARCHIVE): built inside Debian 11, so
# that it asks for no newer C library than glibc 2.31, and named as players call it. It finds
# its SDL libraries in lib/ beside itself whatever folder it is unpacked in, and carries the
# C++ runtime and libgcc inside (a system's own may be older than the compiler's). Its assets
# sit beside it, where the engine looks last (qe/src/files.cpp).
set_target_properties(game PROPERTIES OUTPUT_NAME stone-drift
  BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN/lib")
target_link_options(game PRIVATE -static-libstdc++ -static-libgcc)
