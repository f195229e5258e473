// The QE_* settings: what a run for tests or automation may ask for, and what it is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include <unistd.h>

#include "internal.h"
#include "kit/files.h"

namespace {

std::map<std::string, std::string> fakeEnv;
const char* readFakeEnv(const char* name) {
  auto it = fakeEnv.find(name);
  return it == fakeEnv.end() ? nullptr : it->second.c_str();
}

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
  EXPECT_LT(s.exitAfter, 0);
  EXPECT_TRUE(s.input.empty());
  EXPECT_TRUE(s.snapshots.empty());
}

TEST(Settings, WellFormedValuesAreTaken) {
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
  if (std::string(c.setting) == "QE_INPUT") value = writeInputFile(value);
  fakeEnv = {{c.setting, value}};
  if (std::string(c.setting) == "QE_SNAPSHOT") fakeEnv["QE_EXIT_AFTER"] = "10";
  qei::Settings s;
  std::string error;
  EXPECT_LT(qei::settingsRead(readFakeEnv, s, error), 0);
  EXPECT_NE(error.find(c.setting), std::string::npos) << error;
  EXPECT_NE(error.find(c.expect), std::string::npos) << error;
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
