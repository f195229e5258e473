// Linked into every program of a sanitizer build (the game, the tests, the fuzzers), so that
// each one checks the same way however it is started: by ctest, by a test that runs the game,
// by the fuzz script or by hand. Settings in the environment still add to these.
#include <dlfcn.h>

extern "C" {

// Leaks are reported at exit, string functions are checked strictly, and any undefined
// behaviour ends the run with its stack. The leak checker does not follow the thread-local
// blocks of libraries loaded at run time: for some layouts of the program it read one of them
// with bogus bounds and its tracer faulted at exit, every run of the same program alike.
const char* __asan_default_options() {
  return "detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0";
}
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
const char* __lsan_default_options() { return "print_suppressions=0"; }

// Blocks the system's graphics, sound and desktop libraries keep until exit and never free.
// Ours stay reported: nothing of the game or the engine is named here.
const char* __lsan_default_suppressions() {
  return "leak:libGLX_mesa\n"
         "leak:libGLdispatch\n"
         "leak:swrast_dri\n"
         "leak:libLLVM\n"
         "leak:libX11\n"
         "leak:libdbus\n"
         "leak:libfontconfig\n"
         "leak:libasound\n"
         "leak:libpulse\n";
}

// A leak can be told apart by the library it came from only while that library is still
// mapped when the checker reads the stacks at exit. So no library is ever unloaded in these
// builds: the graphics driver, SDL's helper libraries and the sound back ends all stay, however
// and whenever they are closed. This takes the place of the system's dlclose for the process.
int dlclose(void*) { return 0; }

}  // extern "C"
