// The game's benchmarks, all in one run (scripts/bench): the frame of play with and without the
// engine's fast paths, beside the empty frame and the renderer's floor; draw calls (GL1); the
// segment test; start-up, title pacing and memory. The targets are checked at the end, as
// ratios of figures measured in this run. One program per drawing backend, built with it
// (scripts/bench runs both); every line it prints names its backend.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "game_bench.h"
#include "qe.h"
#include "world/rock.h"

namespace {

constexpr int kShots = 40;
// A scene is rebuilt after this many frames, untimed, so every frame measured is one of its
// first second: rocks spread over the field, shots in flight.
constexpr int kEpisode = 60;

const char* pathName(bool fast) { return fast ? "fast" : "plain"; }

bool up(benchmark::State& state) {
  if (bench::engineUp()) return true;
  state.SkipWithError("the engine did not start (no display?)");
  return false;
}

template <typename Frame>
void episodes(benchmark::State& state, int rocks, Frame frame, bool hud = true) {
  int n = kEpisode;
  for (auto _ : state) {
    if (n == kEpisode) {
      state.PauseTiming();
      bench::buildScene(rocks, kShots, hud);
      n = 0;
      state.ResumeTiming();
    }
    frame();
    ++n;
  }
}

// The game's frame of play without its drawing: updates, removals, collisions, the camera.
void Simulation(benchmark::State& state) {
  if (!up(state)) return;
  bool fast = state.range(1) != 0;
  bench::fastPaths(fast);
  episodes(state, static_cast<int>(state.range(0)), bench::simulateFrame);
  bench::fastPaths(true);
  state.SetLabel(pathName(fast));
}
BENCHMARK(Simulation)->ArgNames({"rocks", "fast"})->Args({120, 1})->Args({120, 0})
    ->Args({300, 1})->Args({300, 0})->Iterations(10 * kEpisode)->Unit(benchmark::kMillisecond);

// The whole frame as the engine runs it: present, events, clear, the frame of play with its
// drawing and the HUD, the console. On GL1 also counts the GL draw calls of one frame of the
// scene (game_bench.h says why only there).
void Frame(benchmark::State& state) {
  if (!up(state)) return;
  int rocks = static_cast<int>(state.range(0));
  bool fast = state.range(1) != 0;
  bench::fastPaths(fast);
  bench::buildScene(rocks, kShots);
  qeFrameRun();
#ifdef QE_GRAPHICS_GL1
  bench::countDrawCalls(true);
#endif
  qeFrameRun();
#ifdef QE_GRAPHICS_GL1
  bench::countDrawCalls(false);
  bench::DrawCalls calls = bench::drawCalls();
  state.counters["gl_calls"] = static_cast<double>(calls.total);
  state.counters["mesh_calls"] = static_cast<double>(calls.inMesh);
  state.counters["copies"] = static_cast<double>(calls.meshes);
#endif
  // The objects stand where that frame drew them until the next one moves them.
  state.counters["visible"] = bench::visibleMeshCopies();
  episodes(state, rocks, [] { qeFrameRun(); });
  bench::fastPaths(true);
  state.SetLabel(pathName(fast));
}
BENCHMARK(Frame)->ArgNames({"rocks", "fast"})->Args({120, 1})->Args({120, 0})->Args({300, 1})
    ->Args({300, 0})->Iterations(kEpisode)->Unit(benchmark::kMillisecond);

// The same frame without the HUD and its black bands around the field.
void FrameWithoutHud(benchmark::State& state) {
  if (!up(state)) return;
  episodes(state, static_cast<int>(state.range(0)), [] { qeFrameRun(); }, false);
}
BENCHMARK(FrameWithoutHud)->ArgName("rocks")->Arg(120)->Arg(300)->Iterations(kEpisode)
    ->Unit(benchmark::kMillisecond);

// A paused frame of play (P): the last frame's calls made again under the notice, and, the
// picture standing still, not drawn again; what a paused game costs, beside Frame's 120 rocks.
void PausedFrame(benchmark::State& state) {
  if (!up(state)) return;
  auto tapP = [] {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.keysym.scancode = SDL_SCANCODE_P;
      SDL_PushEvent(&e);
    }
  };
  bench::buildScene(120, kShots);
  qeFrameRun();
  tapP();
  qeFrameRun();
  qeFrameRun();
  for (auto _ : state) qeFrameRun();
  tapP();
  qeFrameRun();
}
BENCHMARK(PausedFrame)->Unit(benchmark::kMillisecond);

void EmptyFrame(benchmark::State& state) {
  if (!up(state)) return;
  for (auto _ : state) bench::emptyFrame();
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond);

// The same frame's visible lines drawn once, from one array, in one call.
void Floor(benchmark::State& state) {
  if (!up(state)) return;
  bench::buildScene(static_cast<int>(state.range(0)), kShots);
  qeFrameRun();
  size_t lines = bench::buildFloor();
  if (lines == 0) {
    state.SkipWithError("the floor cannot draw in this context");
    return;
  }
  state.counters["lines"] = static_cast<double>(lines);
  for (auto _ : state) bench::floorFrame();
}
BENCHMARK(Floor)->ArgName("rocks")->Arg(120)->Arg(300)->Unit(benchmark::kMillisecond);

// One segment against a small rock: through it, past it at a distance, and through the rock's
// bounding sphere without entering a face (it starts inside and leaves).
struct SegmentCase {
  const char* name;
  float start[3], end[3];
  bool hits;
};
const SegmentCase segmentCases[] = {
    {"hit", {3.0f, 0.1f, 2.0f}, {4.0f, 0.1f, 2.0f}, true},
    {"miss_far", {-5.0f, 0.0f, 7.0f}, {-4.8f, 0.0f, 7.0f}, false},
    {"miss_near", {3.5f, 0.0f, 2.0f}, {3.5f, 0.0f, 2.6f}, false},
};
constexpr int kBatch = 100;
void SegPoly(benchmark::State& state) {
  const SegmentCase& c = segmentCases[state.range(0)];
  bool fast = state.range(1) != 0;
  bench::fastPaths(fast);
  // A small rock at (3.5, 0, 2), turned.
  const float pose[12] = {3.5f, 0, 2, 0.2036f, 0.2036f, 0, -0.2036f, 0.2036f, 0, 0, 0, 0.288f};
  float point[3], normal[3];
  int hits = 0;
  // Calls in batches, so that the loop's own cost is not taken for the call's.
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      int r = qeColSegPoly(point, normal, nullptr, c.start, c.end, pose, rockMesh.verts,
                           rockMesh.faces, rockMesh.faceCount);
      benchmark::DoNotOptimize(r);
      hits += r >= 0;
    }
  }
  bench::fastPaths(true);
  if ((hits > 0) != c.hits) state.SkipWithError("the segment case does not give its result");
  state.counters["ns_per_call"] = benchmark::Counter(
      kBatch * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(std::string(c.name) + " " + pathName(fast));
}
BENCHMARK(SegPoly)->ArgNames({"case", "fast"})->ArgsProduct({{0, 1, 2}, {1, 0}});

// The game's start, the bare window's and the bare window's only cleared (which never pays the
// driver's first draw), started in turn, so that a machine whose load changes during the run
// weighs on all alike; the target holds the medians, the means are beside them. The time
// reported is the game's.
void Startup(benchmark::State& state) {
  struct Program {
    const char* path;
    const char* arg;
    const char* counter;
    std::vector<double> ms;
  } programs[] = {{"/game", nullptr, "game", {}},
                  {"/bench/bare_window", nullptr, "bare", {}},
                  {"/bench/bare_window", "clear", "bare_clear", {}}};
  for (auto _ : state) {
    for (Program& p : programs) {
      std::string error;
      std::vector<std::string> args;
      if (p.arg) args.push_back(p.arg);
      double s = bench::startupSeconds(bench::binaryDir() + p.path, error, args);
      if (s < 0) {
        state.SkipWithError(error.c_str());
        return;
      }
      p.ms.push_back(1000.0 * s);
    }
    state.SetIterationTime(programs[0].ms.back() / 1000.0);
  }
  for (Program& p : programs) {
    std::vector<double> v = p.ms;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    double median = n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    double mean = n == 0 ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(n);
    state.counters[std::string(p.counter) + "_ms"] = median;
    state.counters[std::string(p.counter) + "_mean_ms"] = mean;
  }
}
BENCHMARK(Startup)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

// The title screen in real time for 10 s, timed from the loop's frames.
void TitlePacing(benchmark::State& state) {
  bench::Pacing p;
  for (auto _ : state) {
    std::string error;
    if (!bench::titlePacing(10.0, p, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.counters["frames"] = static_cast<double>(p.frames);
  state.counters["mean_ms"] = p.meanMs;
  state.counters["within_1ms"] = p.within1msShare;
  state.counters["worst_off_ms"] = p.worstMs;
  state.counters["presented"] = static_cast<double>(p.presented);
  state.counters["cpu_share"] = p.cpuShare;
}
BENCHMARK(TitlePacing)->Iterations(1)->Unit(benchmark::kSecond);

// The middle one of `runs` figures; -1 when any run fails.
long medianKb(int runs, const std::function<long()>& run) {
  std::vector<long> kb;
  for (int i = 0; i < runs; ++i) {
    kb.push_back(run());
    if (kb.back() < 0) return -1;
  }
  std::sort(kb.begin(), kb.end());
  return kb[kb.size() / 2];
}

// A scripted game of two minutes at a fixed step, run as fast as it goes, beside the bare window
// and beside the window only cleared. Each is the median of a few runs: a run's peak varies by
// a few MB with what the driver's threads hold at that moment.
void PeakMemory(benchmark::State& state) {
  long kb = 0, bare = 0, cleared = 0;
  for (auto _ : state) {
    std::string error;
    const std::string bareWindow = bench::binaryDir() + "/bench/bare_window";
    kb = medianKb(3, [&] { return bench::gamePeakResidentKb(7200, error); });
    bare = medianKb(5, [&] { return bench::peakResidentKb(bareWindow, {}, error); });
    cleared = medianKb(5, [&] { return bench::peakResidentKb(bareWindow, {}, error, {"clear"}); });
    if (kb < 0 || bare < 0 || cleared < 0) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.counters["peak_rss_mb"] = kb / 1024.0;
  state.counters["bare_window_mb"] = bare / 1024.0;
  state.counters["bare_clear_mb"] = cleared / 1024.0;
}
BENCHMARK(PeakMemory)->Iterations(1)->Unit(benchmark::kSecond);

// Keeps every run's figures for the targets, and prints the table as usual with each name
// after the backend ("GLES3/Frame/rocks:300/fast:1").
class Recorder : public benchmark::ConsoleReporter {
 public:
  struct Figure {
    double ms = -1;
    std::map<std::string, double> counters;
  };
  std::map<std::string, Figure> figures;

  bool ReportContext(const Context& context) override {
    Context wider = context;
    wider.name_field_width += std::string(bench::backend()).size() + 1;
    return ConsoleReporter::ReportContext(wider);
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> named = runs;
    for (Run& r : named) {
      if (!r.error_occurred) {
        std::string name = r.run_name.function_name;
        if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
        Figure& f = figures[name];
        f.ms = r.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(r.time_unit);
        for (const auto& c : r.counters) f.counters[c.first] = c.second.value;
      }
      r.run_name.function_name = std::string(bench::backend()) + "/" + r.run_name.function_name;
    }
    ConsoleReporter::ReportRuns(named);
  }
  double ms(const std::string& name) const {
    auto it = figures.find(name);
    return it == figures.end() ? -1 : it->second.ms;
  }
  double counter(const std::string& name, const std::string& c) const {
    auto it = figures.find(name);
    if (it == figures.end()) return -1;
    auto jt = it->second.counters.find(c);
    return jt == it->second.counters.end() ? -1 : jt->second;
  }
};

void line(const std::string& what, bool met, const std::string& figures) {
  std::printf("  %-5s %-4s %-70s %s\n", bench::backend(), met ? "met" : "MISS", what.c_str(),
              figures.c_str());
}
void note(const std::string& what) {
  std::printf("  %-5s %-4s %s\n", bench::backend(), "", what.c_str());
}

std::string fmt(const char* f, double a, double b = 0, double c = 0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

// What both backends are held to: the frame within 1.3x the floor, the still title screen on at
// most 3% of a core, a game's peak memory no more than the 111 MB of the run before the
// drawing room and within 20 MB of a bare window's, start-up within 1.3x a bare window's, and
// the frame of play without drawing no slower than before meshes were checked.
constexpr double kFloorRatio = 1.3;
constexpr double kTitleCore = 0.03;
constexpr double kPeakMb = 111;
constexpr double kPeakOverBareMb = 20;
constexpr double kStartupRatio = 1.3;
// The 300-rock pass when the engine trusted a constant mesh without reading it.
constexpr double kSimulationMs = 0.12;

void targets(const Recorder& r) {
  std::printf("\nTargets, %s (ratios of figures of this run)\n", bench::backend());
  for (const char* rocks : {"120", "300"}) {
    std::string sim = std::string("Simulation/rocks:") + rocks;
    double fast = r.ms(sim + "/fast:1"), plain = r.ms(sim + "/fast:0");
    if (fast > 0 && plain > 0 && std::string(rocks) == "300") {
      // The pass skips the pairs out of reach itself, so the engine's fast paths now show
      // against the plain way in the segment test's figures below, not here.
      line(fmt("simulation, 300 rocks: < %.2f ms", kSimulationMs), fast < kSimulationMs,
           fmt("%.4f ms fast, %.3f ms plain: %.1fx", fast, plain, plain / fast));
    }
    std::string frame = std::string("Frame/rocks:") + rocks;
    double ff = r.ms(frame + "/fast:1"), fp = r.ms(frame + "/fast:0");
    double floor = r.ms(std::string("Floor/rocks:") + rocks);
    double calls = r.counter(frame + "/fast:1", "mesh_calls");
    double visible = r.counter(frame + "/fast:1", "visible");
    double copies = r.counter(frame + "/fast:1", "copies");
    double plainCalls = r.counter(frame + "/fast:0", "mesh_calls");
    if (calls >= 0 && visible >= 0) {
      line(std::string("draw calls per visible mesh copy <= 1, ") + rocks + " rocks",
           calls <= visible,
           fmt("%.0f mesh draw calls for %.0f visible copies", calls, visible) +
               fmt(" (of %.0f copies; plain: %.0f)", copies, plainCalls) +
               fmt("; all GL draw calls %.0f", r.counter(frame + "/fast:1", "gl_calls")));
    }
    if (ff > 0 && floor > 0 && fp > 0) {
      std::string figures =
          fmt("%.3f ms, floor %.3f ms (%.2fx), ", ff, floor, ff / floor) +
          fmt("plain %.3f ms (%.1fx); empty frame %.3f ms", fp, fp / ff, r.ms("EmptyFrame")) +
          fmt(", without the HUD %.3f ms", r.ms(std::string("FrameWithoutHud/rocks:") + rocks));
      line(fmt("frame within %.1fx the floor, ", kFloorRatio) + ">= 2x the plain way, " + rocks +
               " rocks",
           ff <= kFloorRatio * floor && fp / ff >= 2, figures);
    }
  }
  note("qeColSegPoly per call, ns (fast / plain):");
  for (int i = 0; i < 3; ++i) {
    std::string name = "SegPoly/case:" + std::to_string(i);
    char row[96];
    std::snprintf(row, sizeof row, "  %-10s %8.1f / %8.1f", segmentCases[i].name,
                  r.counter(name + "/fast:1", "ns_per_call"),
                  r.counter(name + "/fast:0", "ns_per_call"));
    note(row);
  }
  auto startup = [&r](const char* c) { return r.counter("Startup", c); };
  double sg = startup("game_ms"), sb = startup("bare_ms"), sc = startup("bare_clear_ms");
  double mg = startup("game_mean_ms"), mb = startup("bare_mean_ms");
  if (sg > 0 && sb > 0 && sc > 0 && mg > 0 && mb > 0)
    line(fmt("start-up within %.1fx the bare SDL window", kStartupRatio), sg <= kStartupRatio * sb,
         fmt("median %.1f ms, bare window %.1f ms: %.2fx", sg, sb, sg / sb) +
             fmt(" (means %.1f and %.1f ms: %.2fx;", mg, mb, mg / mb) +
             fmt(" only cleared %.1f ms: %.2fx)", sc, sg / sc));
  std::string tp = "TitlePacing";
  if (r.counter(tp, "frames") > 0) {
    double mean = r.counter(tp, "mean_ms"), within = r.counter(tp, "within_1ms");
    double cpu = r.counter(tp, "cpu_share");
    line(fmt("title at 60 fps, 99%% of intervals within 1 ms, <= %.0f%% of a core",
             100 * kTitleCore),
         std::fabs(mean - 1000.0 / 60) < 0.1 && within >= 0.99 && cpu <= kTitleCore,
         fmt("mean %.3f ms, %.2f%% within 1 ms, ", mean, 100 * within) +
             fmt("worst %.2f ms off, %.1f%% of a core", r.counter(tp, "worst_off_ms"), 100 * cpu) +
             fmt(" (%.0f of %.0f frames presented)", r.counter(tp, "presented"),
                 r.counter(tp, "frames")));
  }
  double rss = r.counter("PeakMemory", "peak_rss_mb");
  double bare = r.counter("PeakMemory", "bare_window_mb");
  double cleared = r.counter("PeakMemory", "bare_clear_mb");
  if (rss > 0) {
    line(fmt("peak resident memory of a game <= %.0f MB", kPeakMb), rss <= kPeakMb,
         fmt("%.1f MB (bare window %.1f MB)", rss, bare));
    line(fmt("peak resident memory within %.0f MB of the bare SDL window's", kPeakOverBareMb),
         rss <= bare + kPeakOverBareMb,
         fmt("%.1f MB, bare window %.1f MB: +%.1f MB", rss, bare, rss - bare) +
             fmt(" (only cleared %.1f MB: +%.1f MB)", cleared, rss - cleared));
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  targets(recorder);
  benchmark::Shutdown();
  std::fflush(stdout);
  return 0;
}
