// The program's answers to --help and --version, given before any window or sound device:
// without a display they still answer, SDL says nothing (it never starts), and an option the
// program does not know is named on one line with a pointer to --help.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "kit/files.h"
#include "kit/game_run.h"

namespace {

using namespace kit;

// The version as the build has it, from the top of the source tree's CMakeLists.txt.
std::string gameVersion() {
  std::smatch m;
  std::string top = readFile(sourceDir() + "/CMakeLists.txt");
  return std::regex_search(top, m, std::regex("project\\(game VERSION ([0-9.]+)")) ? m[1].str() : "";
}

struct Answer {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::vector<std::string> out;  // what standard output holds; empty: nothing at all
  std::vector<std::string> err;  // what the one line of standard error holds; empty: no line
};

const Answer kAnswers[] = {
    {"Help", {"--help"}, 0,
     {"Stone Drift: an arcade shooter", "Space", "Escape", "game controller", "--version",
      "QE_FIXED_STEP=S", "QE_INPUT=FILE", "QE_SNAPSHOT=FRAME:FILE.png", "QE_EXIT_AFTER=N",
      "QE_RECORD=FILE", "QE_REPLAY=FILE", "looked for", "from the program's folder"},
     {}},
    {"Version", {"--version"}, 0, {"@version"}, {}},
    // The game's own arguments are passed over; the first option decides.
    {"VersionAfterAWord", {"level", "--version", "--bogus"}, 0, {"@version"}, {}},
    {"UnknownOption", {"--frobnicate"}, 2, {}, {"'--frobnicate'", "--help"}},
    {"ShortUnknownOption", {"-x", "--help"}, 2, {}, {"'-x'", "--help"}},
    // A line break in the option cannot split the one line.
    {"ControlCharacters", {"--a\nb\x01"}, 2, {}, {"'--a\\x0ab\\x01'", "--help"}},
};

class ProgramAnswers : public ::testing::TestWithParam<Answer> {};

TEST_P(ProgramAnswers, BeforeAnyWindowOrSoundDevice) {
  const Answer& c = GetParam();
  Launch l;
  l.args = c.args;
  l.timeoutSeconds = 60;
  // No display, no run-time folder: a program that started SDL's video would fail, and SDL
  // itself would complain of XDG_RUNTIME_DIR. Wine cannot start without its X display at all.
  if (!std::getenv("WINE_GAME_DIR")) {
    l.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"XDG_RUNTIME_DIR", ""}};
  }
  l.env["SDL_AUDIODRIVER"] = "nosuchdriver";
  Result r = run(l);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, c.status) << describe(r);
  const std::string version = "Stone Drift " + gameVersion() + "\n";
  for (const std::string& part : c.out) {
    if (part == "@version") {
      EXPECT_EQ(r.out, version);
    } else {
      EXPECT_NE(r.out.find(part), std::string::npos) << part << " in:\n" << r.out;
    }
  }
  if (c.out.empty()) {
    EXPECT_EQ(r.out, "");
  }
  if (c.err.empty()) {
    EXPECT_EQ(r.err, "") << describe(r);
  } else {
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line:\n" << r.err;
    for (const std::string& part : c.err)
      EXPECT_NE(r.err.find(part), std::string::npos) << part << " in: " << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Options, ProgramAnswers, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
