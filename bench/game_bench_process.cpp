// The program as a player runs it: start-up, frame pacing and CPU share on the title screen,
// and the peak memory of a scripted game. Each run is a child process under the same display.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "game_bench.h"

extern char** environ;

namespace bench {
namespace {

double monoSeconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

std::string tempPath(const char* what) {
  return "/tmp/game_bench_" + std::to_string(getpid()) + "_" + what;
}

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

// The child's environment: ours without any QE_* setting, plus the given ones.
std::vector<std::string> childEnv(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "QE_", 3) != 0 && std::strncmp(*e, "LD_PRELOAD=", 11) != 0 &&
        std::strncmp(*e, "SWAP_PROBE_LOG=", 15) != 0)
      env.push_back(*e);
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

pid_t spawn(const std::string& program, const std::vector<std::string>& extraEnv,
            std::string& error, const char* launcher = nullptr, int outFd = -1) {
  std::vector<std::string> env = childEnv(extraEnv);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  std::string arg0 = launcher ? launcher : program, arg1 = program;
  char* argv[] = {&arg0[0], launcher ? &arg1[0] : nullptr, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The game finds "../assets/" from the folder it runs in, as it does when a player starts it.
  posix_spawn_file_actions_addchdir_np(&actions, binaryDir().c_str());
  if (outFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  int rc = posix_spawn(&pid, arg0.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error = "cannot start " + program + ": " + std::strerror(rc);
    return -1;
  }
  return pid;
}

std::string probe() { return binaryDir() + "/bench/libswap_probe.so"; }

// User and system time of a live child, in seconds.
double cpuSeconds(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t close = all.rfind(')');
  if (close == std::string::npos) return -1;
  std::vector<std::string> fields;
  size_t pos = close + 2;
  while (pos < all.size()) {
    size_t sp = all.find(' ', pos);
    fields.push_back(all.substr(pos, sp - pos));
    if (sp == std::string::npos) break;
    pos = sp + 1;
  }
  // After the name: state is field 3, utime 14, stime 15.
  if (fields.size() < 13) return -1;
  double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  return (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
}

void stop(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 300; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

std::string binaryDir() { return GAME_BINARY_DIR; }

// From the moment the process is asked for to its first presented frame.
double startupSeconds(const std::string& program, std::string& error) {
  std::string log = tempPath("startup");
  std::remove(log.c_str());
  double t0 = monoSeconds();
  pid_t pid = spawn(program, {"LD_PRELOAD=" + probe(), "SWAP_PROBE_LOG=" + log, "QE_EXIT_AFTER=2"},
                    error);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  std::vector<Stamp> stamps = readStamps(log);
  std::remove(log.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || stamps.empty()) {
    error = program + " did not present a frame and exit cleanly";
    return -1;
  }
  return stamps.front().shown - t0;
}

bool titlePacing(double seconds, Pacing& out, std::string& error) {
  std::string log = tempPath("pacing");
  std::remove(log.c_str());
  pid_t pid = spawn(binaryDir() + "/game", {"LD_PRELOAD=" + probe(), "SWAP_PROBE_LOG=" + log},
                    error);
  if (pid < 0) return false;
  // Past start-up and the engine's first look at how the display paces swaps.
  usleep(2000000);
  double wallA = monoSeconds(), cpuA = cpuSeconds(pid);
  usleep(static_cast<useconds_t>(seconds * 1e6));
  double wallB = monoSeconds(), cpuB = cpuSeconds(pid);
  stop(pid);
  std::vector<double> asked, shown;
  for (const Stamp& s : readStamps(log)) {
    if (s.asked < wallA || s.shown > wallB) continue;
    asked.push_back(s.asked);
    shown.push_back(s.shown);
  }
  std::remove(log.c_str());
  if (cpuA < 0 || cpuB < 0 || shown.size() < 10) {
    error = "the title screen did not run";
    return false;
  }
  Spread a = spread(asked), s = spread(shown);
  out.frames = static_cast<long>(shown.size());
  out.meanMs = 1000.0 * s.mean;
  out.within1msShare = s.within;
  out.worstMs = 1000.0 * s.worst;
  out.askedWithin1msShare = a.within;
  out.cpuShare = (cpuB - cpuA) / (wallB - wallA);
  return true;
}

long peakResidentKb(const std::string& program, const std::vector<std::string>& env,
                    std::string& error) {
  std::string out = tempPath("rss");
  int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + out;
    return -1;
  }
  std::string launcher = binaryDir() + "/bench/peak_rss";
  pid_t pid = spawn(program, env, error, launcher.c_str(), fd);
  close(fd);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  long kb = -1;
  std::ifstream f(out);
  f >> kb;
  std::remove(out.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || kb <= 0) {
    error = program + " did not end cleanly";
    return -1;
  }
  return kb;
}

// A game played by script at a fixed step: start, fly, turn and fire until the end, then Enter
// back to the title and a further game.
long gamePeakResidentKb(long frames, std::string& error) {
  std::string script = tempPath("input");
  {
    std::ofstream f(script);
    f << "2 down 21\n3 up 21\n10 down 1\n";
    for (long fr = 20; fr + 4 < frames; fr += 12) {
      f << fr << " down 21\n" << fr + 4 << " up 21\n";
      if (fr % 240 == 20) f << fr << " down 3\n" << fr + 30 << " up 3\n";
      if (fr % 600 == 20) f << fr + 6 << " down 23\n" << fr + 8 << " up 23\n";
    }
  }
  long kb = peakResidentKb(binaryDir() + "/game",
                           {"QE_FIXED_STEP=0.0166667", "QE_EXIT_AFTER=" + std::to_string(frames),
                            "QE_INPUT=" + script},
                           error);
  std::remove(script.c_str());
  return kb;
}

}  // namespace bench
