// The QE_* settings: what a run for tests or automation may ask for, and what it is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "files.h"
#include "kit/files.h"
#include "qe.h"
#include "replay.h"
#include "settings.h"

namespace {

// Shared by the tests below, so each one clears or assigns it before reading settings; otherwise
// entries of an earlier test would leak in.
std::map<std::string, std::string> fakeEnv;
// An absent name gives null while a name set to nothing gives "", and the two differ: an empty
// QE_FIXED_STEP is refused. The pointer belongs to the map's string and holds only until that
// entry changes.
const char* readFakeEnv(const char* name) {
  auto it = fakeEnv.find(name);
  return it == fakeEnv.end() ? nullptr : it->second.c_str();
}

// Returns the path of a new file on each call, since the serial goes up (input_1.txt,
// input_2.txt), so a later script does not overwrite an earlier one.
std::string writeInputFile(const std::string& text) {
  static int serial = 0;
  return kit::writeScratchFile("input_" + std::to_string(++serial) + ".txt",
                          std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(Settings, AbsentMeansTheOrdinaryProgram) {
  fakeEnv.clear();
  qei::Settings s;
  std::string error;
  ASSERT_EQ(qei::settingsRead(readFakeEnv, s, error), 0);
  EXPECT_EQ(s.fixedStep, 0.0f);
  // Negative stands for no exit frame; 0 could not, as QE_EXIT_AFTER=0 ends a run before its first
  // frame.
  EXPECT_LT(s.exitAfter, 0);
  EXPECT_TRUE(s.input.empty());
  EXPECT_TRUE(s.snapshots.empty());
}

TEST(Settings, WellFormedValuesAreTaken) {
  // The values sit on the edges of what is accepted: a snapshot on the exit frame itself (40), an
  // extension in capitals, and a script with comments, a blank line, leading spaces and a tab
  // between words.
  fakeEnv = {{"QE_FIXED_STEP", "0.02"},
             {"QE_EXIT_AFTER", "40"},
             {"QE_SNAPSHOT", "3:a.png,40:out/b.PNG"},
             {"QE_INPUT", writeInputFile("# start a game\n"
                                         "5 up 21\n"
                                         "\n"
                                         "2 down 21   # space\n"
                                         "  7\tdown 0\n")}};
  qei::Settings s;
  std::string error;
  ASSERT_EQ(qei::settingsRead(readFakeEnv, s, error), 0) << error;
  EXPECT_FLOAT_EQ(s.fixedStep, 0.02f);
  EXPECT_EQ(s.exitAfter, 40);
  ASSERT_EQ(s.snapshots.size(), 2u);
  EXPECT_EQ(s.snapshots[0].frame, 3);
  EXPECT_EQ(s.snapshots[0].path, "a.png");
  EXPECT_EQ(s.snapshots[1].frame, 40);
  EXPECT_EQ(s.snapshots[1].path, "out/b.PNG");
  // In frame order, whatever the file's order.
  ASSERT_EQ(s.input.size(), 3u);
  EXPECT_EQ(s.input[0].frame, 2);
  EXPECT_TRUE(s.input[0].down);
  EXPECT_EQ(s.input[0].button, 21);
  EXPECT_EQ(s.input[1].frame, 5);
  EXPECT_FALSE(s.input[1].down);
  EXPECT_EQ(s.input[2].frame, 7);
  EXPECT_EQ(s.input[2].button, 0);
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct BadCase {
  const char* name;
  const char* setting;
  const char* value;   // for QE_INPUT: the file's text
  const char* expect;  // text the one-line message must hold
};

class MalformedSetting : public ::testing::TestWithParam<BadCase> {};

TEST_P(MalformedSetting, IsRefusedWithOneLineNamingIt) {
  const BadCase& c = GetParam();
  std::string value = c.value;
  // QE_INPUT takes a path, so the case's text goes into a file first and the setting gets that
  // file's path.
  if (std::string(c.setting) == "QE_INPUT") value = writeInputFile(value);
  fakeEnv = {{c.setting, value}};
  // With the run ending at frame 10, a snapshot at frame 11 comes too late, while the cases at
  // frame 3 stay within the run and can fail only for their own fault.
  if (std::string(c.setting) == "QE_SNAPSHOT") fakeEnv["QE_EXIT_AFTER"] = "10";
  qei::Settings s;
  std::string error;
  EXPECT_LT(qei::settingsRead(readFakeEnv, s, error), 0);
  EXPECT_NE(error.find(c.setting), std::string::npos) << error;
  EXPECT_NE(error.find(c.expect), std::string::npos) << error;
  // Control characters in a value must reach the message escaped, or a line end in the value would
  // split it.
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedSetting,
    ::testing::Values(BadCase{"StepNotANumber", "QE_FIXED_STEP", "fast", "fast"},
                      BadCase{"StepZero", "QE_FIXED_STEP", "0", "'0'"},
                      BadCase{"StepNegative", "QE_FIXED_STEP", "-0.1", "-0.1"},
                      BadCase{"StepTrailingText", "QE_FIXED_STEP", "0.1s", "0.1s"},
                      BadCase{"StepEmpty", "QE_FIXED_STEP", "", "''"},
                      BadCase{"StepInfinite", "QE_FIXED_STEP", "inf", "inf"},
                      BadCase{"StepLongerThanAFrameMayTake", "QE_FIXED_STEP", "0.2", "at most 0.1"},
                      // Found by the fuzzer: the value's line end made the message two lines.
                      BadCase{"StepWithALineEnd", "QE_FIXED_STEP", "\n0.1", "'\\x0a0.1'"},
                      BadCase{"SnapshotWithALineEnd", "QE_SNAPSHOT", "3:a\r\n.bmp", "a\\x0d\\x0a.bmp"},
                      // DEL is a control character too: a terminal may act on it.
                      BadCase{"SnapshotWithADelete", "QE_SNAPSHOT", "3:a\x7f.bmp", "a\\x7f.bmp"},
                      BadCase{"ExitFraction", "QE_EXIT_AFTER", "1.5", "1.5"},
                      BadCase{"ExitNegative", "QE_EXIT_AFTER", "-3", "-3"},
                      BadCase{"ExitHuge", "QE_EXIT_AFTER", "99999999999999999999", "9999"},
                      BadCase{"SnapshotNoFrame", "QE_SNAPSHOT", "a.png", "a.png"},
                      BadCase{"SnapshotFrameZero", "QE_SNAPSHOT", "0:a.png", "0:a.png"},
                      BadCase{"SnapshotNoFile", "QE_SNAPSHOT", "3:", "'3:'"},
                      BadCase{"SnapshotNotPng", "QE_SNAPSHOT", "3:a.bmp", "a.bmp"},
                      BadCase{"SnapshotEmptyItem", "QE_SNAPSHOT", "3:a.png,", "''"},
                      BadCase{"SnapshotAfterExit", "QE_SNAPSHOT", "11:a.png", "frame 11"},
                      BadCase{"InputBadAction", "QE_INPUT", "1 down 21\n2 hold 21\n", "line 2"},
                      BadCase{"InputButtonTooBig", "QE_INPUT", "3 down 64\n", "line 1"},
                      BadCase{"InputFrameZero", "QE_INPUT", "\n0 down 1\n", "line 2"},
                      BadCase{"InputMissingButton", "QE_INPUT", "4 up\n", "line 1"},
                      BadCase{"InputExtraWord", "QE_INPUT", "4 up 1 2\n", "line 1"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.name; });

TEST(Settings, UnreadableInputFileIsRefused) {
  fakeEnv = {{"QE_INPUT", "/nonexistent/input.txt"}};
  qei::Settings s;
  std::string error;
  EXPECT_LT(qei::settingsRead(readFakeEnv, s, error), 0);
  EXPECT_NE(error.find("QE_INPUT"), std::string::npos);
  EXPECT_NE(error.find("/nonexistent/input.txt"), std::string::npos);
}

}  // namespace

namespace {

// A setting's file that is no file, never ends, or cannot be held in memory: one line naming
// the setting, the file and why, for scripts (QE_INPUT) and recordings (QE_REPLAY) alike.
TEST(Settings, InputAndReplayFilesMustBeFilesThatFitInMemory) {
  kit::ScratchTree tree("setting_files");
  // One byte past each cap: a script's, and a recording's (which holds a day of play and more).
  std::string huge = tree.root + "/huge.txt", huger = tree.root + "/huger.txt";
  // Seeking to the cap and writing one byte makes a file of cap + 1 bytes without writing out the
  // gap before it.
  for (auto [name, cap] : {std::pair{huge, qei::kSettingFileCap}, {huger, qei::kRecordingCap}}) {
    FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fseek(f, static_cast<long>(cap), SEEK_SET), 0);
    std::fputc('\n', f);
    std::fclose(f);
  }
  std::string good = writeInputFile("1 down 21\n");
  struct Case {
    std::string file;
    size_t failAt;       // the engine's allocation to fail; 0: none
    const char* reason;  // in the message
    // Each oversized file suits one setting. The smaller is past the script cap but not the
    // recording cap, and the larger would make QE_INPUT report 64 MB instead of 1024 MB.
    std::string only;    // the one setting it is for; empty: both
  };
  // The script in good is no valid recording, yet QE_REPLAY must also answer "out of memory": the
  // failed allocation has to be reported before the content is judged.
  std::vector<Case> cases = {
      {tree.root, 0, "is a folder", ""},
      {huge, 0, "is larger than 64 MB", "QE_INPUT"},
      {huger, 0, "is larger than 1024 MB", "QE_REPLAY"},
      {good, 1, "out of memory", ""},
  };
#ifndef _WIN32
  // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never reaches
  // an end, so both must be refused by their kind; a reader that simply tried them would hang this
  // test.
  std::string fifo = tree.root + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  cases.push_back({fifo, 0, "is a FIFO", ""});
  cases.push_back({"/dev/zero", 0, "is a device", ""});
#endif
  for (const char* setting : {"QE_INPUT", "QE_REPLAY"}) {
    for (const Case& c : cases) {
      if (!c.only.empty() && c.only != setting) continue;
      SCOPED_TRACE(std::string(setting) + "=" + c.file);
      fakeEnv = {{setting, c.file}};
      // Taken before the failure is armed and compared after the refusal, so an engine allocation
      // left behind on the error path shows up as a higher count.
      size_t live = qeMemLiveCount();
      qeMemFailAt(c.failAt);
      qei::Settings s;
      std::string error;
      EXPECT_LT(qei::settingsRead(readFakeEnv, s, error), 0);
      // Disarmed before the checks, so that the failure cannot reach a later allocation or the
      // next case.
      qeMemFailAt(0);
      EXPECT_EQ(error, std::string(setting) + ": cannot read '" + c.file + "': " + c.reason);
      EXPECT_EQ(qeMemLiveCount(), live);
    }
  }
}

// Recording over the session being replayed would destroy it, by whatever name it is given.
TEST(Settings, ARecordingOverTheReplayedFileIsRefused) {
  kit::ScratchTree tree("record_over");
  std::string session = tree.root + "/session.txt";
  // A whole, valid recording, so the refusal below can come only from QE_RECORD naming the same
  // file.
  const std::string text = "game-record 2\n1 step 0\n2 step 0.05\nend 2\n";
  ASSERT_TRUE(kit::writeFile(session, text));
  // The second name reaches the same file by a different spelling, which comparing the two strings
  // would miss.
  std::vector<std::string> names = {session, tree.root + "/./session.txt"};
#ifndef _WIN32
  // Resolving paths would see through the symbolic link but not the hard link, which is a second
  // real name; only the identity of the file itself shows that they match.
  ASSERT_EQ(symlink(session.c_str(), (tree.root + "/link.txt").c_str()), 0);
  ASSERT_EQ(link(session.c_str(), (tree.root + "/hard.txt").c_str()), 0);
  names.push_back(tree.root + "/link.txt");
  names.push_back(tree.root + "/hard.txt");
#endif
  for (const std::string& name : names) {
    fakeEnv = {{"QE_REPLAY", session}, {"QE_RECORD", name}};
    qei::Settings s;
    std::string error;
    EXPECT_LT(qei::settingsRead(readFakeEnv, s, error), 0) << name;
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the text.
    EXPECT_EQ(error.rfind("QE_RECORD: '" + name + "' is the file QE_REPLAY reads", 0), 0u)
        << error;
    // The refusal has to come before anything opens the file for writing, since that would already
    // have emptied it.
    EXPECT_EQ(kit::readFile(session), text);
  }
  // Recording during a replay is allowed as such. This name is in the same folder but is another
  // file, which the test never creates, so a recording path that does not exist yet must pass.
  fakeEnv = {{"QE_REPLAY", session}, {"QE_RECORD", tree.root + "/again.txt"}};
  qei::Settings s;
  std::string error;
  EXPECT_EQ(qei::settingsRead(readFakeEnv, s, error), 0) << error;
}

}  // namespace
