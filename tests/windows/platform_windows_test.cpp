// The engine's Windows services, one by one (built only into the Windows engine tests): the
// frame wait sleeps to 60 Hz deadlines, files and settings with UTF-8 names, Windows' own
// absolute paths.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files.h"
#include "kit/files.h"
#include "platform.h"
#include "qe.h"

namespace {

double processSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto seconds = [](FILETIME t) {
    return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) * 1e-7;
  };
  return seconds(kernel) + seconds(user);
}

TEST(WindowsPlatform, FrameWaitsSleepToSixtyHertzDeadlinesWithoutSpinning) {
  constexpr int64_t period = 1000000000 / 60;
  constexpr int frames = 30;
  double cpu0 = processSeconds();
  int64_t start = qei::platformNowNs(), deadline = start;
  int64_t worstLate = 0;
  for (int i = 0; i < frames; ++i) {
    deadline += period;
    qei::platformWaitUntil(deadline);
    int64_t late = qei::platformNowNs() - deadline;
    EXPECT_GE(late, 0) << "woke before the deadline of frame " << i;
    if (late > worstLate) worstLate = late;
  }
  double wall = (qei::platformNowNs() - start) * 1e-9;
  double cpu = processSeconds() - cpu0;
  EXPECT_GE(wall, frames / 60.0 - 0.001);
  EXPECT_LT(cpu, wall / 4) << "the wait sleeps rather than spins";
  // How late a wake-up comes is the machine's to say (a busy one woke 58 ms late): reported
  // here for whoever reads the log, never a condition of the test.
  std::printf("frame wait: worst %.2f ms after the deadline, %.1f%% of one core busy\n",
              worstLate * 1e-6, 100.0 * cpu / wall);
}

TEST(WindowsPlatform, TheClockIsMonotonicNanoseconds) {
  int64_t a = qei::platformNowNs();
  Sleep(20);
  int64_t b = qei::platformNowNs();
  EXPECT_GE(b - a, 19000000);
  EXPECT_LT(b - a, 500000000);
}

TEST(WindowsPlatform, DriveLetterAndBackslashPathsAreAbsolute) {
  for (const char* p : {"C:\\x", "c:/x", "\\\\server\\share", "\\x", "/x"})
    EXPECT_TRUE(qei::platformAbsolutePath(p)) << p;
  for (const char* p : {"x", "..\\x", "../x", "C:x", ""})
    EXPECT_FALSE(qei::platformAbsolutePath(p)) << p;
}

// A folder and a file whose names have letters outside ASCII (and outside the ANSI code page).
TEST(WindowsPlatform, FilesWithUtf8NamesAreFoundOpenedAndResolved) {
  std::string folder = qei::platformWorkingFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(folder.back() == '\\' || folder.back() == '/');
  std::string name = "qe_\xc3\xa4\xce\xb1\xe6\x97\xa5_" + std::to_string(GetCurrentProcessId()) + ".txt";
  FILE* f = qei::platformFileOpen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("x", f);
  std::fclose(f);
  EXPECT_TRUE(qei::platformFileExists(name.c_str()));
  char out[4096];
  ASSERT_EQ(qeFileResolve(name.c_str(), out, sizeof out), 0);
  EXPECT_EQ(std::string(out), folder + name);
  EXPECT_TRUE(qei::platformAbsolutePath(out));
  ASSERT_EQ(qeFileResolve(out, out, sizeof out), 0) << "the absolute path as it is";
  FILE* g = qei::fileOpen(name.c_str(), "rb");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(std::fgetc(g), 'x');
  qei::fileClose(g);
  EXPECT_TRUE(DeleteFileW(kit::wide(name).c_str()));
  EXPECT_FALSE(qei::platformFileExists(name.c_str()));
}

TEST(WindowsPlatform, SettingsAreReadAsUtf8) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"QE_TEST_UTF8", L"a\u00e4\u65e5"));
  const char* v = qei::platformEnv("QE_TEST_UTF8");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(std::string(v), "a\xc3\xa4\xe6\x97\xa5");
  ASSERT_TRUE(SetEnvironmentVariableW(L"QE_TEST_UTF8", L""));
  v = qei::platformEnv("QE_TEST_UTF8");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(std::string(v), "");
  SetEnvironmentVariableW(L"QE_TEST_UTF8", nullptr);
  EXPECT_EQ(qei::platformEnv("QE_TEST_UTF8"), nullptr);
}

TEST(WindowsPlatform, NoDebuggerInATestRun) {
  EXPECT_FALSE(qei::platformDebuggerAttached());
  qeDebugBreak();  // does nothing without a debugger
}

}  // namespace
