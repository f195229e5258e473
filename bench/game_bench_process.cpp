// The program as a player runs it: start-up, frame pacing and CPU share on the title screen,
// and the peak memory of a scripted game. Each run is a child process under the same display.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "game_bench.h"
#include "kit/files.h"
#include "kit/game_run.h"
#include "qe.h"

namespace bench {
namespace {

double monoSeconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

std::string tempPath(const char* what) { return kit::scratchPath(std::string("bench_") + what); }

// The probe's lines: when each picture was asked for, and when its swap returned.
struct Stamp {
  double asked, shown;
};
std::vector<Stamp> readStamps(const std::string& path) {
  std::vector<Stamp> out;
  std::ifstream f(path);
  long long a = 0, s = 0;
  while (f >> a >> s) out.push_back({static_cast<double>(a) * 1e-9, static_cast<double>(s) * 1e-9});
  return out;
}

// The probe's frame lines: when each of the loop's frames took its events.
std::vector<double> readTimes(const std::string& path) {
  std::vector<double> out;
  std::ifstream f(path);
  long long t = 0;
  while (f >> t) out.push_back(static_cast<double>(t) * 1e-9);
  return out;
}

struct Spread {
  double mean = 0, within = 0, worst = 0;
};
// Intervals between consecutive times against the 60 Hz period.
Spread spread(const std::vector<double>& times) {
  Spread out;
  if (times.size() < 2) return out;
  long within = 0;
  for (size_t i = 1; i < times.size(); ++i) {
    double d = times[i] - times[i - 1], off = std::fabs(d - 1.0 / 60.0);
    out.worst = std::max(out.worst, off);
    within += off <= 0.001 ? 1 : 0;
  }
  double n = static_cast<double>(times.size() - 1);
  out.mean = (times.back() - times.front()) / n;
  out.within = within / n;
  return out;
}

// A run of the program as a player starts it: from the build folder, where it finds
// "../assets/", with none of the probe's settings unless given.
kit::Launch launch(const std::string& program, const std::map<std::string, std::string>& env,
                   const std::vector<std::string>& args = {}) {
  kit::Launch l;
  l.binary = program;
  l.args = args;
  l.workDir = binaryDir();
  l.timeoutSeconds = 600;  // a run to its end is waited for; none takes near as long
  l.env = {{"LD_PRELOAD", ""}, {"SWAP_PROBE_LOG", ""}, {"FRAME_PROBE_LOG", ""}};
  for (const auto& [name, value] : env) l.env[name] = value;
  return l;
}

bool cleanExit(const kit::Result& r) { return !r.timedOut && r.status == 0; }

std::string probe() { return binaryDir() + "/bench/libswap_probe.so"; }

// User and system time of a live child, in seconds.
double cpuSeconds(pid_t pid) {
  long ticks = kit::cpuTicks(pid);
  return ticks < 0 ? -1 : static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

std::string binaryDir() { return GAME_BINARY_DIR; }

// From the moment the process is asked for to its first presented frame.
double startupSeconds(const std::string& program, std::string& error,
                      const std::vector<std::string>& args) {
  std::string log = tempPath("startup");
  std::remove(log.c_str());
  kit::Launch l = launch(
      program, {{"LD_PRELOAD", probe()}, {"SWAP_PROBE_LOG", log}, {"QE_EXIT_AFTER", "2"}}, args);
  double t0 = monoSeconds();
  kit::Result r = kit::Game(l).wait();
  std::vector<Stamp> stamps = readStamps(log);
  std::remove(log.c_str());
  if (!cleanExit(r) || stamps.empty()) {
    error = program + " did not present a frame and exit cleanly";
    return -1;
  }
  return stamps.front().shown - t0;
}

// Timed from the loop's frames, not from its presented ones: a still title screen presents a
// picture once and then nothing until it changes.
bool titlePacing(double seconds, Pacing& out, std::string& error) {
  std::string log = tempPath("pacing"), frameLog = tempPath("frames");
  std::remove(log.c_str());
  std::remove(frameLog.c_str());
  kit::Launch l = launch(binaryDir() + "/game", {{"LD_PRELOAD", probe()},
                                                 {"SWAP_PROBE_LOG", log},
                                                 {"FRAME_PROBE_LOG", frameLog}});
  l.timeoutSeconds = 3;  // to end once asked to, before it is killed
  kit::Game game(l);
  if (game.pid() < 0) {
    error = "cannot start the game";
    return false;
  }
  // Past start-up and the engine's first look at how the display paces swaps.
  usleep(2000000);
  double wallA = monoSeconds(), cpuA = cpuSeconds(game.pid());
  usleep(static_cast<useconds_t>(seconds * 1e6));
  double wallB = monoSeconds(), cpuB = cpuSeconds(game.pid());
  kill(game.pid(), SIGTERM);
  game.wait();
  std::vector<double> frames;
  for (double t : readTimes(frameLog))
    if (t >= wallA && t <= wallB) frames.push_back(t);
  long presented = 0;
  for (const Stamp& s : readStamps(log)) presented += s.asked >= wallA && s.shown <= wallB;
  std::remove(log.c_str());
  std::remove(frameLog.c_str());
  if (cpuA < 0 || cpuB < 0 || frames.size() < 10) {
    error = "the title screen did not run";
    return false;
  }
  Spread f = spread(frames);
  out.frames = static_cast<long>(frames.size());
  out.presented = presented;
  out.meanMs = 1000.0 * f.mean;
  out.within1msShare = f.within;
  out.worstMs = 1000.0 * f.worst;
  out.cpuShare = (cpuB - cpuA) / (wallB - wallA);
  return true;
}

long peakResidentKb(const std::string& program, const std::map<std::string, std::string>& env,
                    std::string& error, const std::vector<std::string>& args) {
  kit::Launch l = launch(program, env, args);
  l.launcher = binaryDir() + "/bench/peak_rss";
  kit::Result r = kit::Game(l).wait();
  // The figure is the last line peak_rss writes, after all the program's own.
  std::vector<std::string> out = kit::lines(r.out);
  long kb = out.empty() ? -1 : std::atol(out.back().c_str());
  if (!cleanExit(r) || kb <= 0) {
    error = program + " did not end cleanly";
    return -1;
  }
  return kb;
}

// A game played by script at a fixed step: start, fly, turn and fire until the end, then Enter
// back to the title and a further game.
long gamePeakResidentKb(long frames, std::string& error) {
  std::string script = tempPath("input");
  kit::Keys keys;
  keys.tap(2, QE_BTN_SPACE, 1).down(10, QE_BTN_UP);
  for (int fr = 20; fr + 4 < frames; fr += 12) {
    keys.tap(fr, QE_BTN_SPACE, 4);
    if (fr % 240 == 20) keys.tap(fr, QE_BTN_LEFT, 30);
    if (fr % 600 == 20) keys.tap(fr + 6, QE_BTN_ENTER);
  }
  kit::writeFile(script, keys.text);
  long kb = peakResidentKb(binaryDir() + "/game",
                           {{"QE_FIXED_STEP", "0.0166667"},
                            {"QE_EXIT_AFTER", std::to_string(frames)},
                            {"QE_INPUT", script}},
                           error);
  std::remove(script.c_str());
  return kb;
}

}  // namespace bench
