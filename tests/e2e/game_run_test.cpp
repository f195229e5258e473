// The real program under the test display: the automation settings give it a fixed number of
// exactly stepped frames, scripted keys and screenshots; a bad setting or a missing display
// ends it with a clear line and a status of its own.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct GameResult {
  int status = -1;  // exit status; -1 when it did not exit by itself
  std::string err;  // everything on standard error
};

std::string gameBinary() {
  const char* dir = std::getenv("GAME_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/game";
}

std::string scratch(const std::string& name) {
  return ::testing::TempDir() + "game_e2e_" + std::to_string(getpid()) + "_" + name;
}

// Runs build/game with the test's environment changed by env (an empty value unsets).
GameResult runGame(const std::map<std::string, std::string>& env) {
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    std::string name = v.substr(0, v.find('='));
    if (!env.count(name) && name.rfind("QE_", 0) != 0) vars.push_back(v);
  }
  for (const auto& [name, value] : env) {
    if (!value.empty()) vars.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(&v[0]);
  envp.push_back(nullptr);

  std::string errPath = scratch("stderr.txt");
  std::string bin = gameBinary();
  pid_t pid = fork();
  if (pid == 0) {
    int out = open("/dev/null", O_WRONLY);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    char* argv[] = {&bin[0], nullptr};
    execve(bin.c_str(), argv, envp.data());
    _exit(127);
  }
  GameResult run;
  if (pid < 0) return run;
  int wstatus = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(pid, &wstatus, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  if (FILE* f = std::fopen(errPath.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) run.err.append(buf, n);
    std::fclose(f);
  }
  return run;
}

// The lines of standard error that came from the game itself.
std::vector<std::string> gameLines(const std::string& err) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < err.size()) {
    size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    std::string line = err.substr(start, end - start);
    if (line.rfind("game: ", 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

using Surface = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;
Surface loadPng(const std::string& path) {
  SDL_Surface* raw = IMG_Load(path.c_str());
  SDL_Surface* rgba = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (raw) SDL_FreeSurface(raw);
  return Surface(rgba, SDL_FreeSurface);
}

std::map<std::string, std::string> automation(const std::string& snapshots, int frames) {
  return {{"QE_FIXED_STEP", "0.0166667"},
          {"QE_EXIT_AFTER", std::to_string(frames)},
          {"QE_SNAPSHOT", snapshots},
          {"SDL_AUDIODRIVER", "dummy"}};
}

bool samePixels(const SDL_Surface* a, const SDL_Surface* b) {
  if (a->w != b->w || a->h != b->h) return false;
  for (int y = 0; y < a->h; ++y) {
    if (std::memcmp(static_cast<const char*>(a->pixels) + y * a->pitch,
                    static_cast<const char*>(b->pixels) + y * b->pitch, a->w * 4) != 0) {
      return false;
    }
  }
  return true;
}

TEST(GameRun, SnapshotsAreWrittenAndTheRunEndsCleanlyAfterItsFrames) {
  std::string first = scratch("f1.png"), last = scratch("f5.png");
  std::remove(first.c_str());
  std::remove(last.c_str());
  GameResult run = runGame(automation("1:" + first + "," + "5:" + last, 5));
  EXPECT_EQ(run.status, 0) << run.err;
  for (const std::string& path : {first, last}) {
    Surface png = loadPng(path);
    ASSERT_TRUE(png) << path << ": " << IMG_GetError();
    // The window opens at 4:3, 1024x768 on the test display's 1280x1024 desktop.
    EXPECT_EQ(png->w, 1024);
    EXPECT_EQ(png->h, 768);
    // Cleared to black: the bottom corner, away from the console and the title's pictures.
    const uint8_t* corner = static_cast<const uint8_t*>(png->pixels) +
                            (png->h - 2) * png->pitch + (png->w - 2) * 4;
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 0) << path;
  }
}

TEST(GameRun, SameSettingsGiveTheSamePicture) {
  std::string a = scratch("same_a.png"), b = scratch("same_b.png");
  ASSERT_EQ(runGame(automation("20:" + a, 20)).status, 0);
  ASSERT_EQ(runGame(automation("20:" + b, 20)).status, 0);
  Surface pa = loadPng(a), pb = loadPng(b);
  ASSERT_TRUE(pa && pb);
  EXPECT_TRUE(samePixels(pa.get(), pb.get()));
}

TEST(GameRun, ScriptedSpaceLeavesTheTitleScreen) {
  std::string input = scratch("space.txt");
  std::string idle = scratch("idle.png"), played = scratch("play.png");
  FILE* f = std::fopen(input.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("# start a game\n2 down 21\n3 up 21\n", f);
  std::fclose(f);
  ASSERT_EQ(runGame(automation("30:" + idle, 30)).status, 0);
  auto env = automation("30:" + played, 30);
  env["QE_INPUT"] = input;
  GameResult run = runGame(env);
  ASSERT_EQ(run.status, 0) << run.err;
  Surface pi = loadPng(idle), pp = loadPng(played);
  ASSERT_TRUE(pi && pp);
  EXPECT_FALSE(samePixels(pi.get(), pp.get()));
}

struct BadSetting {
  const char* name;
  const char* setting;
  const char* value;
};

class GameRunRefuses : public ::testing::TestWithParam<BadSetting> {};

TEST_P(GameRunRefuses, MalformedSettingWithStatusTwoAndOneLine) {
  const BadSetting& c = GetParam();
  GameResult run = runGame({{c.setting, c.value}, {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  std::vector<std::string> lines = gameLines(run.err);
  ASSERT_EQ(lines.size(), 1u) << run.err;
  EXPECT_NE(lines[0].find(c.setting), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameRunRefuses,
    ::testing::Values(BadSetting{"Step", "QE_FIXED_STEP", "abc"},
                      BadSetting{"Exit", "QE_EXIT_AFTER", "-1"},
                      BadSetting{"Snapshot", "QE_SNAPSHOT", "frame.png"},
                      BadSetting{"InputMissing", "QE_INPUT", "/nonexistent/keys.txt"}),
    [](const ::testing::TestParamInfo<BadSetting>& info) { return info.param.name; });

TEST(GameRun, UnwritableSnapshotFailsTheRun) {
  GameResult run = runGame(automation("2:/nonexistent/dir/shot.png", 3));
  EXPECT_EQ(run.status, 2);
  std::vector<std::string> lines = gameLines(run.err);
  ASSERT_EQ(lines.size(), 1u) << run.err;
  EXPECT_NE(lines[0].find("/nonexistent/dir/shot.png"), std::string::npos);
}

TEST(GameRun, NoDisplayEndsWithStatusOneAndOneLine) {
  GameResult run = runGame({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"},
                     {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  std::vector<std::string> lines = gameLines(run.err);
  ASSERT_EQ(lines.size(), 1u) << run.err;
  EXPECT_NE(lines[0].find("display"), std::string::npos) << lines[0];
}

}  // namespace
