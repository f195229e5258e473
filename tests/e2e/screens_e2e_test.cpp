// A whole scripted session of the real program: the title, play with the heads-up display, the
// game-over screen and back to the title, each screenshot checked against the screen layouts.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int FRAMES = 4500;  // the scripted game ends near frame 2700
constexpr int TITLE_FRAME = 30;
constexpr int PLAY_FRAME = 120;
constexpr int PERIOD = 300;      // Enter is tried once in each period of frames
constexpr int ENTER_AT = 288;    // frame of Enter within its period
constexpr int BEFORE_ENTER = 287, AFTER_ENTER = 295;

// Buttons: 3 Left, 21 Space, 23 Enter.
// Space starts the game at frame 40; Left is then held and Space tapped every 8 frames, so the
// ship turns and sprays shots. Enter is tapped once a period, away from the Space taps: in play
// it does nothing, on the game-over screen it returns to the title, which then stays until the
// next Space.
std::string script() {
  std::string s = "40 down 21\n42 up 21\n60 down 3\n";
  for (int base = 0; base < FRAMES; base += PERIOD) {
    for (int f = base + 60; f <= base + ENTER_AT - 20; f += 8)
      s += std::to_string(f) + " down 21\n" + std::to_string(f + 2) + " up 21\n";
    s += std::to_string(base + ENTER_AT) + " down 23\n" + std::to_string(base + ENTER_AT + 2) +
         " up 23\n";
  }
  return s;
}

// The screen is read just before and just after each Enter.
std::vector<int> snapshotFrames() {
  std::vector<int> frames = {TITLE_FRAME, PLAY_FRAME};
  for (int base = 0; base < FRAMES; base += PERIOD) {
    frames.push_back(base + BEFORE_ENTER);
    frames.push_back(base + AFTER_ENTER);
  }
  return frames;
}

std::string scratch(const std::string& name) {
  return ::testing::TempDir() + "screens_e2e_" + std::to_string(getpid()) + "_" + name;
}

// Runs build/game from the build folder with the settings; its exit status, or -1.
int runGame(const std::string& input, const std::string& snapshots) {
  const char* dir = std::getenv("GAME_BINARY_DIR");
  std::string folder = dir ? dir : ".";
  std::string bin = folder + "/game";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("QE_FIXED_STEP", "0.0166667", 1);
    setenv("QE_INPUT", input.c_str(), 1);
    setenv("QE_SNAPSHOT", snapshots.c_str(), 1);
    setenv("QE_EXIT_AFTER", std::to_string(FRAMES).c_str(), 1);
    if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
    execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A screenshot, read as lit (not black) or dark pixels.
struct Shot {
  int w = 0, h = 0;
  std::vector<bool> lit;

  bool load(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return false;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(raw);
    if (!rgb) return false;
    w = rgb->w;
    h = rgb->h;
    lit.assign(size_t(w) * h, false);
    for (int y = 0; y < h; ++y) {
      const Uint8* row = static_cast<const Uint8*>(rgb->pixels) + size_t(y) * rgb->pitch;
      for (int x = 0; x < w; ++x) lit[size_t(y) * w + x] = (row[3 * x] | row[3 * x + 1] | row[3 * x + 2]) > 24;
    }
    SDL_FreeSurface(rgb);
    return true;
  }
};

// A rectangle in overlay units: x right, y down, 0..1 over the window.
struct Rect {
  float x0, y0, x1, y1;
  bool contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Lit pixels inside any of the rectangles, and lit pixels outside all of them.
struct Count {
  int inside = 0, outside = 0;
};
Count count(const Shot& s, const std::vector<Rect>& rects) {
  Count c;
  for (int y = 0; y < s.h; ++y) {
    for (int x = 0; x < s.w; ++x) {
      if (!s.lit[size_t(y) * s.w + x]) continue;
      float ox = (x + 0.5f) / s.w, oy = (y + 0.5f) / s.h;
      bool in = false;
      for (const Rect& r : rects) in = in || r.contains(ox, oy);
      (in ? c.inside : c.outside)++;
    }
  }
  return c;
}

int litIn(const Shot& s, Rect r) { return count(s, {r}).inside; }

// The screens' layouts.
const Rect logo{0.385f, 0.425f, 0.625f, 0.485f}, continueImg{0.385f, 0.48f, 0.625f, 0.54f};
const Rect gameover{0.385f, 0.425f, 0.625f, 0.485f}, scoreLabel{0.36f, 0.47f, 0.52f, 0.51f};
const Rect finalScore{0.52f, 0.47f, 0.64f, 0.51f}, restart{0.385f, 0.5f, 0.625f, 0.56f};
const Rect hudScore{0.0f, 0.0f, 0.28f, 0.04f}, hudWave{0.35f, 0.0f, 0.63f, 0.04f};
const Rect hudShips{0.7f, 0.0f, 0.98f, 0.04f};

bool isTitle(const Shot& s) {
  Count c = count(s, {logo, continueImg});
  return c.inside > 0 && c.outside == 0 && litIn(s, continueImg) > 0;
}

bool isGameOver(const Shot& s) {
  Count c = count(s, {gameover, scoreLabel, finalScore, restart});
  return c.outside == 0 && litIn(s, gameover) > 0 && litIn(s, scoreLabel) > 0 &&
         litIn(s, finalScore) > 0 && litIn(s, restart) > 0;
}

// Play: the field in view, the three label-and-number pairs in the top band, and the black
// frame hiding every wrap-around copy outside the field.
bool isPlay(const Shot& s) {
  const float m = 0.01f;
  std::vector<Rect> frame = {{0, 0.065f + m, 0.174f - m, 1}, {0.826f + m, 0.065f + m, 1, 1},
                             {0, 0.935f + m, 1, 1}, {0, 0.04f, 1, 0.065f - m}};
  return litIn(s, {0.174f + m, 0.065f + m, 0.826f - m, 0.935f - m}) > 0 &&
         litIn(s, hudScore) > 0 && litIn(s, hudWave) > 0 && litIn(s, hudShips) > 0 &&
         count(s, frame).inside == 0;
}

TEST(ScreensSession, TitleToPlayToGameOverAndBackToTitle) {
  std::string input = scratch("input.txt");
  FILE* f = std::fopen(input.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(script().c_str(), f);
  std::fclose(f);

  std::vector<int> frames = snapshotFrames();
  std::string snapshots;
  for (int frame : frames)
    snapshots += (snapshots.empty() ? "" : ",") + std::to_string(frame) + ":" +
                 scratch(std::to_string(frame) + ".png");
  ASSERT_EQ(runGame(input, snapshots), 0);

  auto shot = [](int frame) {
    Shot s;
    std::string path = scratch(std::to_string(frame) + ".png");
    EXPECT_TRUE(s.load(path)) << path;
    std::remove(path.c_str());
    return s;
  };
  EXPECT_TRUE(isTitle(shot(TITLE_FRAME))) << "frame " << TITLE_FRAME;
  EXPECT_TRUE(isPlay(shot(PLAY_FRAME))) << "frame " << PLAY_FRAME;

  // Play goes on until the first game-over screen; Enter then brings the title back.
  int gameOverAt = 0;
  for (int base = 0; base < FRAMES && !gameOverAt; base += PERIOD) {
    Shot before = shot(base + BEFORE_ENTER), after = shot(base + AFTER_ENTER);
    if (isGameOver(before)) {
      gameOverAt = base + BEFORE_ENTER;
      EXPECT_TRUE(isTitle(after)) << "after Enter at frame " << base + ENTER_AT;
    } else {
      EXPECT_TRUE(isPlay(before)) << "frame " << base + BEFORE_ENTER;
      EXPECT_TRUE(isPlay(after)) << "frame " << base + AFTER_ENTER;
    }
  }
  EXPECT_GT(gameOverAt, 0) << "no game ended within " << FRAMES << " frames";
  for (int frame : frames) std::remove(scratch(std::to_string(frame) + ".png").c_str());
  std::remove(input.c_str());
}

}  // namespace
