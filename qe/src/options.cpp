// The program's two options, answered before any window or sound device opens: --help and
// --version. The game itself takes none; whatever else is on the command line is handed to it.
#include <cstring>
#include <string>

#include "files.h"
#include "options.h"
#include "platform.h"
#include "settings.h"
#include "window.h"

namespace {

// The engine's own settings, read from the environment (settings.cpp; QE_NO_DIALOG on Windows).
const char kSettings[] =
    "Settings, read from the environment, for tests, demos and bug reports:\n"
    "  QE_FIXED_STEP=S        every frame advances the clock by exactly S seconds\n"
    "  QE_INPUT=FILE          scripted buttons: lines \"FRAME down BUTTON\", \"FRAME up BUTTON\"\n"
    "  QE_SNAPSHOT=FRAME:FILE.png,...  writes the picture of those frames as PNG\n"
    "  QE_EXIT_AFTER=N        ends after N frames\n"
    "  QE_RECORD=FILE         records the session (time steps and buttons) to FILE\n"
    "  QE_REPLAY=FILE         replays such a recording to the same frames\n"
#ifdef _WIN32
    "  QE_NO_DIALOG=1         a start-up error shows no message box\n"
#endif
    "A malformed setting is named on standard error and the program exits with status 2;\n"
    "without a display it says so and exits with status 1.\n";

const char kOptions[] =
    "Options:\n"
    "  --help     this text\n"
    "  --version  the game's name and version\n";

}  // namespace

namespace qei {

int optionsAnswer(int argc, char** argv) {
  for (int i = 1; i < argc && argv[i]; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--") == 0) return -1;  // what follows is no option
    if (arg[0] != '-' || arg[1] == '\0') continue;
    if (std::strcmp(arg, "--version") == 0) {
      platformTextOut(std::string(windowTitle()) + " " + programVersion + "\n", false);
      return 0;
    }
    if (std::strcmp(arg, "--help") == 0) {
      std::string text = std::string(programAbout) + "\n" + kOptions + "\n" + kSettings +
                         "\nThe game's pictures and sounds (\"../assets/...\") are looked for:\n" +
                         fileLookupText();
      platformTextOut(text, false);
      return 0;
    }
    platformTextOut("game: unknown option '" + oneLine(arg) + "' (--help lists what there is)\n",
                    true);
    return 2;
  }
  return -1;
}

}  // namespace qei
