// Every way out of start-up: a malformed setting, a file that cannot be used, no display, no
// sound device. Each ends with its own status and one line on standard error, and leaves the
// process as a normal quit does, so a sanitizer build has nothing to report either.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kit/files.h"
#include "kit/game_run.h"

namespace {

using namespace kit;

struct Exit {
  const char* name;
  std::map<std::string, std::string> env;  // on top of a scripted run of 5 frames; @ is the
                                           // test's scratch folder
  int status;
  std::vector<std::string> says;  // what the one line holds; empty: no line at all
};

const Exit kExits[] = {
    {"StepNotANumber", {{"QE_FIXED_STEP", "abc"}}, 2, {"QE_FIXED_STEP", "abc"}},
    {"NegativeFrames", {{"QE_EXIT_AFTER", "-1"}}, 2, {"QE_EXIT_AFTER", "-1"}},
    {"SnapshotWithoutFrame", {{"QE_SNAPSHOT", "frame.png"}}, 2, {"QE_SNAPSHOT", "frame.png"}},
    {"SnapshotAfterTheLastFrame", {{"QE_SNAPSHOT", "9:@/late.png"}}, 2, {"QE_SNAPSHOT", "9"}},
    {"InputMissing", {{"QE_INPUT", "/nonexistent/keys.txt"}}, 2, {"QE_INPUT", "cannot read"}},
    {"InputMalformed", {{"QE_INPUT", "@/bad-keys.txt"}}, 2, {"QE_INPUT", "line 2"}},
    {"ReplayMissing", {{"QE_REPLAY", "@/missing.txt"}}, 2, {"QE_REPLAY", "cannot read"}},
    {"ReplayMalformed", {{"QE_REPLAY", "@/bad-record.txt"}}, 2, {"QE_REPLAY", "line 3"}},
    // Found only once the window is open: the window must go as it came.
    {"RecordingUnwritable", {{"QE_RECORD", "@/no-such-folder/session.txt"}}, 2,
     {"QE_RECORD", "cannot write"}},
    {"SnapshotUnwritable", {{"QE_SNAPSHOT", "2:/nonexistent/dir/shot.png"}}, 2,
     {"QE_SNAPSHOT", "/nonexistent/dir/shot.png"}},
    {"NoDisplay", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}}, 1,
     {"display"}},
    // Without a runtime folder Wayland cannot be reached: its library says nothing of its own.
    {"NoDisplayNorRuntimeFolder", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"XDG_RUNTIME_DIR", ""}},
     1, {"no display to open a window on (is DISPLAY set?)"}},
    {"NoDisplayServer", {{"DISPLAY", ":987"}}, 1, {"DISPLAY=:987 took no connection"}},
    {"NoSoundDevice", {{"SDL_AUDIODRIVER", "nosuchdriver"}}, 0, {"sound: ", "running silent"}},
};

class StartupExit : public ::testing::TestWithParam<Exit> {};

TEST_P(StartupExit, EndsWithItsStatusAndOneLineAndNothingLeft) {
  const Exit& c = GetParam();
  ScratchTree scratch("exit");
  const std::string& dir = scratch.root;
  ASSERT_TRUE(writeFile(dir + "/bad-keys.txt", "2 down 21\n3 sideways 21\n"));
  ASSERT_TRUE(writeFile(dir + "/bad-record.txt", "game-record 1\n1 step 0\n2 step fast\n"));
  Launch l = scripted(5);
  for (const auto& [name, value] : c.env) {
    std::string v = value;
    if (size_t at = v.find('@'); at != std::string::npos) v.replace(at, 1, dir);
    l.env[name] = v;
  }
  Result r = run(l);
  EXPECT_EQ(r.status, c.status) << describe(r);
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << describe(r);
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << describe(r);
  std::vector<std::string> err = lines(r.err);
  if (c.says.empty()) {
    EXPECT_TRUE(err.empty()) << describe(r);
    return;
  }
  ASSERT_EQ(err.size(), 1u) << describe(r);
  EXPECT_EQ(err[0].rfind("game: ", 0), 0u) << err[0];
  for (const std::string& part : c.says) EXPECT_NE(err[0].find(part), std::string::npos) << err[0];
}

INSTANTIATE_TEST_SUITE_P(Ways, StartupExit, ::testing::ValuesIn(kExits),
                         [](const ::testing::TestParamInfo<Exit>& info) { return info.param.name; });

}  // namespace
