// Recording a session and reading it back for a replay.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "input.h"
#include "kit/files.h"
#include "qe.h"
#include "replay.h"
#include "settings.h"

namespace {

// Stands in for the process environment, so the tests can set variables without touching the real
// one.
std::map<std::string, std::string>& fakeEnv() {
  static std::map<std::string, std::string> env;
  return env;
}
// Gives null for a name that is not set, as getenv does. The pointer is into the map's own string,
// so it holds only until that entry changes or the map is cleared.
const char* readFake(const char* name) {
  auto it = fakeEnv().find(name);
  return it == fakeEnv().end() ? nullptr : it->second.c_str();
}

class Replay : public ::testing::Test {
 protected:
  std::string path = kit::scratchPath("replay.txt");
  void SetUp() override {
    fakeEnv().clear();
    qei::inputReset();
  }
  void TearDown() override {
    // Recorder, replay mode and button words are shared by the whole process, so each is put back
    // here or it would leak into the next test. The recorder is closed before its file is removed.
    qei::recordClose();
    qei::replayBegin(false);
    qei::inputReset();
    std::remove(path.c_str());
  }
  void write(const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");  // the bytes as given, line ends included
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  // Goes through the settings as an engine start would. Other variables a test has put in fakeEnv
  // are read along with the replay path.
  int read(qei::Settings& out, std::string& error) {
    fakeEnv()["QE_REPLAY"] = path;
    return qei::settingsRead(readFake, out, error);
  }
};

TEST_F(Replay, ARecordingReadsBackToTheSameStepsAndButtonsAtTheirFrames) {
  std::string error;
  ASSERT_EQ(qei::recordOpen(path, error), 0) << error;
  // Steps no decimal print of few digits gets back exactly.
  const double steps[] = {0.0, 1.0 / 30.0, 0.016712345678901234, 0.1, 1e-9};
  qei::inputButtonEvent(QE_BTN_SPACE, true);
  ASSERT_EQ(qei::recordStep(steps[0], error), 0);
  ASSERT_EQ(qei::recordStep(steps[1], error), 0);
  qei::inputButtonEvent(QE_BTN_UP, true);
  qei::inputButtonEvent(QE_BTN_SPACE, false);
  qei::inputButtonEvent(QE_BTN_UP, false);
  ASSERT_EQ(qei::recordStep(steps[2], error), 0);
  ASSERT_EQ(qei::recordStep(steps[3], error), 0);
  qei::inputButtonEvent(0, true);  // button 0 is a button like any other
  ASSERT_EQ(qei::recordStep(steps[4], error), 0);
  qei::inputButtonEvent(QE_BTN_LEFT, true);  // no step after it: the frame never ran
  qei::recordClose();

  qei::Settings s;
  ASSERT_EQ(read(s, error), 0) << error;
  ASSERT_TRUE(s.replay);
  ASSERT_EQ(s.replaySteps.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(s.replaySteps[i], steps[i]) << "frame " << i + 1;
  struct Expected {
    long frame;
    int button;
    bool down;
  } expected[] = {{1, QE_BTN_SPACE, true}, {3, QE_BTN_UP, true}, {3, QE_BTN_SPACE, false},
                  {3, QE_BTN_UP, false},   {5, 0, true}};
  ASSERT_EQ(s.replayInput.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(s.replayInput[i].frame, expected[i].frame) << i;
    EXPECT_EQ(s.replayInput[i].button, expected[i].button) << i;
    EXPECT_EQ(s.replayInput[i].down, expected[i].down) << i;
  }
}

// A recording stops where a replay would stop reading it, closed there so that it replays
// whole, and says so as it stops; the session goes on. A day of play is well inside.
TEST_F(Replay, ARecordingStopsWholeAtTheCapAndADayOfPlayReplays) {
  std::string error;
  ASSERT_EQ(qei::recordOpen(path, error, nullptr, 200), 0) << error;
  long frames = 0;
  while (frames < 100 && qei::recordStep(0.016666666666666666, error) == 0) ++frames;
  ASSERT_LT(frames, 100);
  EXPECT_EQ(error, "QE_RECORD: '" + path + "' has reached 200 bytes, the most a replay reads: " +
                       "it holds frames 1 to " + std::to_string(frames) +
                       ", and the rest of the session is not recorded");
  EXPECT_EQ(qei::recordStep(0.01, error), 0) << "the session goes on";
  std::string text = kit::readFile(path), last = "end " + std::to_string(frames) + "\n";
  EXPECT_LE(text.size(), 200u);
  ASSERT_GT(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  qei::Settings s;
  ASSERT_EQ(read(s, error), 0) << error;
  EXPECT_EQ(s.replaySteps.size(), static_cast<size_t>(frames));

  // 24 hours at 60 frames a second, Space tapped every second, as a recording writes them.
  constexpr long kDay = 24L * 3600 * 60;
  ASSERT_EQ(qei::recordOpen(path, error), 0) << error;
  for (long f = 1; f <= kDay; ++f) {
    if (f % 60 == 0) qei::replayButtonEvent(QE_BTN_SPACE, (f / 60) % 2 == 1);
    ASSERT_EQ(qei::recordStep(0.016712345678901234, error), 0) << error;
  }
  ASSERT_EQ(qei::recordClose(&error), 0) << error;
  ASSERT_EQ(read(s, error), 0) << error;
  EXPECT_EQ(s.replaySteps.size(), static_cast<size_t>(kDay));
  EXPECT_EQ(s.replayInput.size(), static_cast<size_t>(kDay / 60));
}

// The closing line tells a whole recording from one cut short; recordings from before it
// existed, of the first form, replay as they did.
TEST_F(Replay, ARecordingEndsWithItsClosingLineAndTheFirstFormStillReplays) {
  std::string error;
  ASSERT_EQ(qei::recordOpen(path, error), 0) << error;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(qei::recordStep(0.0625, error), 0) << error;
  EXPECT_EQ(qei::recordClose(&error), 0) << error;
  EXPECT_EQ(kit::readFile(path), "game-record 2\n1 step 0.0625\n2 step 0.0625\n3 step 0.0625\nend 3\n");
  EXPECT_EQ(qei::recordClose(&error), 0) << "closed twice";

  write("game-record 1\n1 step 0\n2 down 21\n2 step 0.05\n");
  qei::Settings s;
  ASSERT_EQ(read(s, error), 0) << error;
  EXPECT_EQ(s.replaySteps, (std::vector<double>{0.0, 0.05}));
  ASSERT_EQ(s.replayInput.size(), 1u);
  write("game-record 2\r\n1 step 0\r\nend 1\r\n# kept after the end\r\n\r\n");
  ASSERT_EQ(read(s, error), 0) << error;
  EXPECT_EQ(s.replaySteps.size(), 1u);
  // Lines of blanks are blank lines, before and after the closing line.
  write("game-record 2\n \t\n1 step 0\nend 1\n  \n\t\n");
  ASSERT_EQ(read(s, error), 0) << error;
  EXPECT_EQ(s.replaySteps.size(), 1u);
  // A run ended before its first frame (QE_EXIT_AFTER=0, a signal at once) is whole.
  write("game-record 2\nend 0\n");
  ASSERT_EQ(read(s, error), 0) << error;
  EXPECT_TRUE(s.replaySteps.empty());
}

TEST_F(Replay, DuringAReplayOnlyItsOwnButtonsCount) {
  qei::replayBegin(true);
  qei::inputButtonEvent(QE_BTN_SPACE, true);  // a key of the player watching
  EXPECT_EQ(qeInpButton(QE_BTN_SPACE), 0u);
  qei::replayFeed(QE_BTN_SPACE, true);
  EXPECT_EQ(qeInpButton(QE_BTN_SPACE), 1u);
  // Had no frame read the press, the release below would be held back and the word would still
  // read 1 instead of 2.
  qei::inputFrameStart();  // a frame reads the press
  qei::replayBegin(false);
  // The hold came from the replay but the release comes from the player: both act on the same
  // button state, and player events count again once the replay is off.
  qei::inputButtonEvent(QE_BTN_SPACE, false);
  EXPECT_EQ(qeInpButton(QE_BTN_SPACE), 2u);
}

// Paused frames after a frame become one line once the stretch ends: a change between the
// pause notice and the controls, the next frame or the end of the session ends it.
TEST_F(Replay, PausedStretchesAreWrittenAfterTheirFrameAndReadBack) {
  std::string error;
  ASSERT_EQ(qei::recordOpen(path, error), 0) << error;
  qei::recordPaused(false);  // before the first frame
  ASSERT_EQ(qei::recordStep(0.0625, error), 0);
  for (int i = 0; i < 3; ++i) qei::recordPaused(false);
  for (int i = 0; i < 2; ++i) qei::recordPaused(true);
  qei::inputButtonEvent(QE_BTN_SPACE, true);
  ASSERT_EQ(qei::recordStep(0.03125, error), 0);
  qei::recordPaused(true);
  ASSERT_EQ(qei::recordClose(&error), 0) << error;
  EXPECT_EQ(kit::readFile(path),
            "game-record 2\n0 pause 1\n1 step 0.0625\n1 pause 3\n1 controls 2\n2 down 21\n"
            "2 step 0.03125\n2 controls 1\nend 2\n");

  qei::Settings s;
  ASSERT_EQ(read(s, error), 0) << error;
  struct Expected {
    long after;
    bool controls;
    long frames;
  } expected[] = {{0, false, 1}, {1, false, 3}, {1, true, 2}, {2, true, 1}};
  ASSERT_EQ(s.replayPauses.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(s.replayPauses[i].after, expected[i].after) << i;
    EXPECT_EQ(s.replayPauses[i].controls, expected[i].controls) << i;
    EXPECT_EQ(s.replayPauses[i].frames, expected[i].frames) << i;
  }
  EXPECT_EQ(s.replaySteps.size(), 2u);
}

TEST_F(Replay, MalformedRecordingsAreRefusedNamingTheLine) {
  struct {
    const char* text;
    const char* named;  // expected in the message
  } cases[] = {
      {"", "is not a recording"},
      {"game-record 3\n1 step 0\nend 1\n", "is not a recording"},
      {"1 step 0\n", "is not a recording"},
      {"game-record 1\n", "holds no frame"},
      {"game-record 1\n# nothing but a comment\n\n", "holds no frame"},
      {"game-record 1\n1 step 0\n3 step 0.1\n", "line 3"},
      {"game-record 1\n2 step 0\n", "line 2"},
      {"game-record 1\n1 step 0\n1 down 3\n", "line 3"},
      {"game-record 1\n1 step -0.5\n", "line 2"},
      {"game-record 1\n1 step nan\n", "line 2"},
      {"game-record 1\n1 step 1e999\n", "line 2"},
      {"game-record 2\n1 step 0.2\nend 1\n", "line 2"},  // longer than any frame's step
      {"game-record 1\n1 step 0.1x\n", "line 2"},
      {"game-record 1\n1 step\n", "line 2"},
      {"game-record 1\n1 down 64\n1 step 0\n", "line 2"},
      {"game-record 1\n1 down -1\n1 step 0\n", "line 2"},
      {"game-record 1\n1 press 4\n1 step 0\n", "line 2"},
      {"game-record 1\n1 down 4 5\n1 step 0\n", "line 2"},
      {"game-record 1\n1 step 0\n2 down 4\n", "ends inside a frame"},
      // Cut short: mid-line (a full disk, a copy stopped halfway) or before the closing line.
      {"game-record 1\n1 step 0\n2 step 0.01", "line 3 is cut short"},
      {"game-record 2\n1 step 0\n2 step 0.0166", "line 3 is cut short"},
      {"game-record 2\n1 step 0\nend 1", "line 3 is cut short"},
      {"game-record 2\n1 step 0\n2 step 0.05\n", "no closing line 'end FRAMES'"},
      {"game-record 2\n1 step 0\n2 step 0.05\n# end 2\n", "add 'end 2'"},
      {"game-record 2\n1 step 0\n2 step 0.05\nend 1\n", "line 4"},
      {"game-record 2\n1 step 0\nend 1\n2 step 0.05\n", "nothing may follow"},
      {"game-record 2\n1 step 0\nend\n", "line 3"},
      {"game-record 2\n1 step 0\nend 1 2\n", "line 3"},
      {"game-record 2\n", "holds no frame"},
      {"game-record 1\n1 step 0\nend 1\n", "line 3"},  // the first form has no closing line
      // A paused stretch follows the step of its frame and lasts a frame at least.
      {"game-record 2\n1 pause 3\n1 step 0\nend 1\n", "line 2"},
      {"game-record 2\n1 step 0\n1 pause 0\nend 1\n", "line 3"},
      {"game-record 2\n1 step 0\n2 pause 3\nend 1\n", "line 3"},
      {"game-record 2\n1 step 0\n1 pause 3 4\nend 1\n", "line 3"},
      {"game-record 2\n1 step 0\n1 pause x\nend 1\n", "line 3"},
      {"game-record 1\n1 step 0\n1 pause 3\n", "line 3"},  // nor paused stretches
  };
  for (const auto& c : cases) {
    write(c.text);
    qei::Settings s;
    std::string error;
    EXPECT_LT(read(s, error), 0) << c.text;
    EXPECT_NE(error.find("QE_REPLAY"), std::string::npos) << error;
    EXPECT_NE(error.find(c.named), std::string::npos) << c.text << " -> " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  // A NUL inside a word does not end it: the step is '0' and more.
  const char nul[] = "game-record 2\n1 step 0\0junk\nend 1\n";
  write(std::string(nul, sizeof nul - 1));
  qei::Settings s;
  std::string error;
  EXPECT_LT(read(s, error), 0);
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

TEST_F(Replay, SettingsThatCannotBeHonouredAreRefused) {
  std::string error;
  qei::Settings s;
  fakeEnv()["QE_REPLAY"] = path + ".missing";
  EXPECT_LT(qei::settingsRead(readFake, s, error), 0);
  EXPECT_NE(error.find("QE_REPLAY: cannot read"), std::string::npos) << error;

  write("game-record 1\n1 step 0\n2 step 0.05\n");
  fakeEnv()["QE_REPLAY"] = path;
  fakeEnv()["QE_SNAPSHOT"] = "3:/tmp/x.png";  // the replay ends after frame 2
  EXPECT_LT(qei::settingsRead(readFake, s, error), 0);
  EXPECT_NE(error.find("QE_SNAPSHOT"), std::string::npos) << error;
  fakeEnv()["QE_SNAPSHOT"] = "2:/tmp/x.png";
  EXPECT_EQ(qei::settingsRead(readFake, s, error), 0) << error;

  fakeEnv().clear();
  fakeEnv()["QE_RECORD"] = "";
  EXPECT_LT(qei::settingsRead(readFake, s, error), 0);
  EXPECT_NE(error.find("QE_RECORD"), std::string::npos) << error;
  EXPECT_LT(qei::recordOpen("/nonexistent-folder/rec.txt", error), 0);
  EXPECT_NE(error.find("QE_RECORD: cannot write"), std::string::npos) << error;
}

}  // namespace
