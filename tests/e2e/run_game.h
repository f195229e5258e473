// Helpers for tests that run the real program: start it with a chosen environment and working
// folder, collect its output and status, and read its screenshots in overlay units.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

inline std::string binaryDir() {
  const char* dir = std::getenv("GAME_BINARY_DIR");
  return dir ? dir : ".";
}

inline std::string sourceDir() {
  const char* dir = std::getenv("GAME_SOURCE_DIR");
  return dir ? dir : "..";
}

inline std::string gameBinary() { return binaryDir() + "/game"; }

// A fresh folder of its own for one test; the caller may leave it for the system to clear.
inline std::string scratchDir(const std::string& tag) {
  std::string pattern = ::testing::TempDir() + "game_" + tag + "_XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const char* made = mkdtemp(buf.data());
  return made ? std::string(made) : std::string();
}

// Removes a scratch folder and everything in it when the test leaves, however it leaves.
struct ScratchTree {
  std::string root;
  explicit ScratchTree(const std::string& tag) : root(scratchDir(tag)) {}
  ScratchTree(const ScratchTree&) = delete;
  ScratchTree& operator=(const ScratchTree&) = delete;
  ~ScratchTree() {
    if (root.empty()) return;
    std::string cmd = "rm -rf '" + root + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", root.c_str());
  }
};

inline bool writeFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

inline std::string readFile(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
  }
  return bytes;
}

inline bool copyFile(const std::string& from, const std::string& to) {
  std::string bytes = readFile(from);
  if (bytes.empty()) return false;
  if (!writeFile(to, bytes)) return false;
  struct stat st;
  return stat(from.c_str(), &st) == 0 && chmod(to.c_str(), st.st_mode & 07777) == 0;
}

// How to start the program. Inherited QE_* settings are dropped; env adds or, with an empty
// value, removes variables.
struct Launch {
  std::string binary = gameBinary();
  std::string workDir;  // empty: the test's own
  std::map<std::string, std::string> env;
  int timeoutSeconds = 120;
  std::string launcher;  // a program that runs the binary (its first argument); empty: none
};

// The scripted-run settings: exact steps, a fixed number of frames, silent sound.
inline Launch scripted(int frames) {
  Launch l;
  l.env = {{"QE_FIXED_STEP", "0.0166667"},
           {"QE_EXIT_AFTER", std::to_string(frames)},
           {"SDL_AUDIODRIVER", "dummy"}};
  return l;
}

struct Result {
  int status = -1;        // exit status; -1 when killed or ended by a signal
  bool timedOut = false;
  std::string out, err;   // standard output and error
};

// A running program; waits for it (or kills it) when dropped.
class Game {
 public:
  explicit Game(const Launch& launch) : launch_(launch) {
    folder_ = scratchDir("run");
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      std::string name = v.substr(0, v.find('='));
      if (!launch.env.count(name) && name.rfind("QE_", 0) != 0) vars.push_back(v);
    }
    for (const auto& [name, value] : launch.env)
      if (!value.empty()) vars.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(&v[0]);
    envp.push_back(nullptr);
    std::string outPath = folder_ + "/stdout", errPath = folder_ + "/stderr";
    std::string bin = launch.binary;
    std::string launcher = launch.launcher;
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);  // a group of its own, so a launcher's child goes with it when killed
      if (!launch.workDir.empty() && chdir(launch.workDir.c_str()) != 0) _exit(126);
      int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || err < 0) _exit(126);
      dup2(out, 1);
      dup2(err, 2);
      if (!launcher.empty()) {
        char* argv[] = {&launcher[0], &bin[0], nullptr};
        execve(launcher.c_str(), argv, envp.data());
      } else {
        char* argv[] = {&bin[0], nullptr};
        execve(bin.c_str(), argv, envp.data());
      }
      _exit(127);
    }
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
  ~Game() { wait(); }

  pid_t pid() const { return pid_; }
  bool running() {
    if (done_ || pid_ <= 0) return false;
    int ws = 0;
    if (waitpid(pid_, &ws, WNOHANG) == pid_) finish(ws);
    return !done_;
  }

  const Result& wait() {
    if (done_ || pid_ <= 0) return result_;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(launch_.timeoutSeconds);
    while (running()) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(-pid_, SIGKILL);
        int ws = 0;
        waitpid(pid_, &ws, 0);
        result_.timedOut = true;
        finish(ws);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return result_;
  }

  // Standard output so far.
  std::string outSoFar() const { return readFile(folder_ + "/stdout"); }

 private:
  void finish(int ws) {
    done_ = true;
    result_.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    result_.out = readFile(folder_ + "/stdout");
    result_.err = readFile(folder_ + "/stderr");
    std::remove((folder_ + "/stdout").c_str());
    std::remove((folder_ + "/stderr").c_str());
    rmdir(folder_.c_str());
  }

  Launch launch_;
  std::string folder_;
  pid_t pid_ = -1;
  bool done_ = false;
  Result result_;
};

// A run to its end. In a sanitizer build it goes through the same launcher as the test
// programs themselves, which runs it once more only when the leak checker itself failed.
inline Result run(Launch launch) {
  if (const char* l = std::getenv("GAME_TEST_LAUNCHER")) launch.launcher = l;
  Game g(launch);
  Result r = g.wait();
  // What a run said counts from the launcher's note on, when it ran the program again.
  const std::string note =
      "== the leak checker itself failed at exit; running the program once more\n";
  for (std::string* text : {&r.out, &r.err}) {
    size_t at = text->rfind(note);
    if (at != std::string::npos) text->erase(0, at + note.size());
  }
  return r;
}

// Everything of note a run says: its status, the end of its error output.
inline std::string describe(const Result& r) {
  std::string tail = r.err.size() > 4000 ? r.err.substr(r.err.size() - 4000) : r.err;
  return "status " + std::to_string(r.status) + (r.timedOut ? " (timed out)" : "") +
         "\nstdout:\n" + (r.out.size() > 2000 ? r.out.substr(0, 2000) : r.out) +
         "\nstderr:\n" + tail;
}

// The lines of a text, without their line ends.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// A scripted key file: "FRAME down|up BUTTON" per line.
struct Keys {
  std::string text;
  Keys& tap(int frame, int button, int holdFrames = 2) {
    text += std::to_string(frame) + " down " + std::to_string(button) + "\n";
    text += std::to_string(frame + holdFrames) + " up " + std::to_string(button) + "\n";
    return *this;
  }
  Keys& down(int frame, int button) {
    text += std::to_string(frame) + " down " + std::to_string(button) + "\n";
    return *this;
  }
  Keys& up(int frame, int button) {
    text += std::to_string(frame) + " up " + std::to_string(button) + "\n";
    return *this;
  }
};

// Button numbers of the keys the player uses.
enum Button { UP = 1, LEFT = 3, RIGHT = 4, KEY1 = 18, SPACE = 21, KEY0 = 22, ENTER = 23 };

struct Rgb {
  int r, g, b;
};

// A picture, top row first, as red, green and blue bytes.
struct Picture {
  int w = 0, h = 0;
  std::vector<Rgb> px;

  bool load(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!rgba) return false;
    w = rgba->w;
    h = rgba->h;
    px.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
      const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + size_t(y) * rgba->pitch;
      for (int x = 0; x < w; ++x) {
        // Pictures with transparency are seen as drawn over black.
        int a = row[4 * x + 3];
        px[size_t(y) * w + x] = {row[4 * x] * a / 255, row[4 * x + 1] * a / 255,
                                 row[4 * x + 2] * a / 255};
      }
    }
    SDL_FreeSurface(rgba);
    return true;
  }
  const Rgb& at(int x, int y) const { return px[size_t(y) * w + x]; }
};

// Whether two picture files load and match pixel for pixel.
inline bool samePixels(const std::string& a, const std::string& b) {
  Picture pa, pb;
  if (!pa.load(a) || !pb.load(b) || pa.w != pb.w || pa.h != pb.h) return false;
  for (size_t i = 0; i < pa.px.size(); ++i) {
    if (pa.px[i].r != pb.px[i].r || pa.px[i].g != pb.px[i].g || pa.px[i].b != pb.px[i].b)
      return false;
  }
  return true;
}

// A rectangle in overlay units: x right, y down, 0..1 over the window.
struct Box {
  float x0, y0, x1, y1;
};

// Pixels whose centres lie in the box and that pass the test.
template <class Test>
int countIn(const Picture& p, Box b, Test test) {
  int n = 0;
  for (int y = 0; y < p.h; ++y) {
    float oy = (y + 0.5f) / p.h;
    if (oy < b.y0 || oy >= b.y1) continue;
    for (int x = 0; x < p.w; ++x) {
      float ox = (x + 0.5f) / p.w;
      if (ox >= b.x0 && ox < b.x1 && test(p.at(x, y))) ++n;
    }
  }
  return n;
}

inline bool lit(const Rgb& c) { return c.r + c.g + c.b > 24; }
inline bool white(const Rgb& c) { return c.r > 235 && c.g > 235 && c.b > 235; }
inline bool red(const Rgb& c) { return c.r > 150 && c.g < 60 && c.b < 60; }

inline float luminance(const Rgb& c) { return (c.r + c.g + c.b) / 3.0f; }

// How far the picture's box is from an image (or the cell s0..s1, t0..t1 of it) stretched
// over that box: the mean squared difference of brightness, sampled bilinearly.
inline double mismatch(const Picture& shot, Box b, const Picture& img, float s0 = 0, float t0 = 0,
                       float s1 = 1, float t1 = 1) {
  int x0 = int(b.x0 * shot.w + 0.5f), x1 = int(b.x1 * shot.w + 0.5f);
  int y0 = int(b.y0 * shot.h + 0.5f), y1 = int(b.y1 * shot.h + 0.5f);
  double sum = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      float u = s0 + (s1 - s0) * ((x + 0.5f) / shot.w - b.x0) / (b.x1 - b.x0);
      float v = t0 + (t1 - t0) * ((y + 0.5f) / shot.h - b.y0) / (b.y1 - b.y0);
      float fx = u * img.w - 0.5f, fy = v * img.h - 0.5f;
      int ix = int(std::floor(fx)), iy = int(std::floor(fy));
      float ax = fx - ix, ay = fy - iy;
      auto L = [&](int sx, int sy) {
        sx = sx < 0 ? 0 : sx >= img.w ? img.w - 1 : sx;
        sy = sy < 0 ? 0 : sy >= img.h ? img.h - 1 : sy;
        return luminance(img.at(sx, sy));
      };
      float want = (1 - ay) * ((1 - ax) * L(ix, iy) + ax * L(ix + 1, iy)) +
                   ay * ((1 - ax) * L(ix, iy + 1) + ax * L(ix + 1, iy + 1));
      double d = luminance(shot.at(x, y)) - want;
      sum += d * d;
      ++n;
    }
  }
  return n ? sum / n : 0;
}

inline std::string imagePath(const std::string& name) {
  return sourceDir() + "/assets/img/" + name + ".tga";
}

// Stand-ins for what is on screen when a picture is not: nothing, or an untextured quad.
inline const Picture& blankPicture(bool whiteQuad) {
  static Picture black{1, 1, {{0, 0, 0}}}, white{1, 1, {{255, 255, 255}}};
  return whiteQuad ? white : black;
}

// An image of the asset folder, read once.
inline const Picture& assetImage(const std::string& name) {
  static std::map<std::string, Picture> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    it = cache.emplace(name, Picture()).first;
    it->second.load(imagePath(name));
  }
  return it->second;
}

// Which of the named images (or "none" for black, "white" for an untextured quad) the quad
// shows, judged by the least mismatch over the part clip of it (where nothing overlaps it).
inline std::string closestImage(const Picture& shot, Box quad, Box clip,
                                const std::vector<std::string>& names) {
  float s0 = (clip.x0 - quad.x0) / (quad.x1 - quad.x0), s1 = (clip.x1 - quad.x0) / (quad.x1 - quad.x0);
  float t0 = (clip.y0 - quad.y0) / (quad.y1 - quad.y0), t1 = (clip.y1 - quad.y0) / (quad.y1 - quad.y0);
  std::string best = "none";
  double bestErr = mismatch(shot, clip, blankPicture(false));
  auto consider = [&](const std::string& name, const Picture& img) {
    double e = mismatch(shot, clip, img, s0, t0, s1, t1);
    if (e < bestErr) {
      best = name;
      bestErr = e;
    }
  };
  consider("white", blankPicture(true));
  for (const std::string& name : names)
    if (assetImage(name).w > 0) consider(name, assetImage(name));
  return best;
}

inline std::string closestImage(const Picture& shot, Box quad, const std::vector<std::string>& names) {
  return closestImage(shot, quad, quad, names);
}

// The digit in the overlay cell at x, y (0.04 square), matched against each cell of the digit
// strip: 0 to 9, or -1 for an empty cell and -2 for an untextured one.
inline int readDigit(const Picture& shot, float x, float y, const Picture& num) {
  Box cell{x, y, x + 0.04f, y + 0.04f};
  int best = -1;
  double bestErr = mismatch(shot, cell, blankPicture(false));
  double whiteErr = mismatch(shot, cell, blankPicture(true));
  if (whiteErr < bestErr) {
    best = -2;
    bestErr = whiteErr;
  }
  for (int d = 0; d < 10; ++d) {
    int col = d > 7 ? d - 8 : d, row = d > 7 ? 1 : 0;
    double e = mismatch(shot, cell, num, 0.125f * col, 0.5f * row, 0.125f * col + 0.125f,
                        0.5f * row + 0.5f);
    if (e < bestErr) {
      best = d;
      bestErr = e;
    }
  }
  return best;
}

// The three digits drawn at x, y as a number; -1 unless all three are digits.
inline int readNumber(const Picture& shot, float x, float y) {
  const Picture& num = assetImage("num");
  if (num.w == 0) return -1;
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    int d = readDigit(shot, x + 0.04f * i, y, num);
    if (d < 0) return -1;
    n = n * 10 + d;
  }
  return n;
}

// Runs a command; its standard output, and whether it succeeded.
inline bool shell(const std::string& cmd, std::string* out = nullptr) {
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return false;
  std::string text;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  if (out) *out = text;
  return pclose(p) == 0;
}

inline bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Polls until the test holds or the game ends; false on timeout.
template <class Test>
bool waitFor(Game& game, Test test, double seconds = 30) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
  while (std::chrono::steady_clock::now() < deadline) {
    if (test()) return true;
    if (!game.running()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

struct Extent {
  int w = 0, h = 0;
  bool operator==(const Extent& o) const { return w == o.w && h == o.h; }
};

// The client size the X server has for a window.
inline Extent clientSize(const std::string& window) {
  std::string out;
  Extent e;
  if (shell("xwininfo -id " + window, &out)) {
    size_t w = out.find("Width: "), h = out.find("Height: ");
    if (w != std::string::npos && h != std::string::npos) {
      e.w = std::atoi(out.c_str() + w + 7);
      e.h = std::atoi(out.c_str() + h + 8);
    }
  }
  return e;
}

// The game's visible window, once it is mapped.
inline std::string windowOf(Game& game) {
  std::string id;
  waitFor(game, [&] {
    return shell("xdotool search --onlyvisible --pid " + std::to_string(game.pid()), &id) &&
           !id.empty();
  });
  return id.substr(0, id.find('\n'));
}

}  // namespace e2e
