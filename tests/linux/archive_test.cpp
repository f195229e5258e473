// The Linux archive as players on other systems get it: one folder whose program and libraries
// ask for no newer C library than glibc 2.31 and for nothing else but the system's C library,
// GL driver and the bundled SDL; unpacked into minimal Debian 11 and Debian 13 systems (no SDL,
// no freeglut) every program and library finds what it needs, it answers --version and --help
// without a display, and a scripted game, started by its path from another folder, by its
// desktop entry as a launcher starts it and by the menu entry its script installs, draws the
// native build's pictures within the backends' tolerance.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/pictures.h"
#include "kit/x_windows.h"
#include "qe.h"

namespace {

using namespace kit;

// As the drawing backends' pictures may differ (tests/backends): at most half a percent of the
// pixels. Another system's Mesa (Debian 11's is two years older than the native build's)
// rounds a texture's filtering and the blending a little differently across the picture: a
// pixel counts as differing when a channel is off by more than kNear.
constexpr double kMostDiffering = 0.005;
constexpr int kNear = 16;
const std::vector<int> kFrames = {1, 9, 20, 60};  // the title, a started game, a shot, more shots

std::string envOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}
std::string archive() { return envOr("LINUX_ARCHIVE", ""); }
std::string linuxGame() { return envOr("LINUX_GAME", sourceDir() + "/build/game"); }
std::string gameVersion() {
  std::smatch m;
  std::string top = readFile(sourceDir() + "/CMakeLists.txt");
  return std::regex_search(top, m, std::regex("project\\(game VERSION ([0-9.]+)")) ? m[1].str() : "";
}

// A folder the systems see too (their /tmp is their own): under the source tree's build-linux.
struct SharedScratch {
  std::string root;
  explicit SharedScratch(const std::string& tag) {
    root = sourceDir() + "/build-linux/test-" + tag;
    shell("rm -rf " + shellWord(root) + " && mkdir -p " + shellWord(root));
  }
  ~SharedScratch() { shell("rm -rf " + shellWord(root)); }
};

// Space at 2 and 10, the arrows between: the title, a game, shots in flight.
std::string keysText() {
  Keys keys;
  keys.tap(2, QE_BTN_SPACE).tap(10, QE_BTN_SPACE).down(25, QE_BTN_LEFT).tap(30, QE_BTN_SPACE);
  keys.up(40, QE_BTN_LEFT).tap(45, QE_BTN_SPACE);
  return keys.text;
}
std::string snapshotNames() {
  std::string list;
  for (int f : kFrames) list += (list.empty() ? "" : ",") + std::to_string(f) + ":" + std::to_string(f) + ".png";
  return list;
}

// The native build's pictures of the same game, in dir.
void nativePictures(const std::string& dir) {
  writeFile(dir + "/keys.txt", keysText());
  Launch l = scripted(kFrames.back());
  l.binary = linuxGame();
  l.env["QE_INPUT"] = dir + "/keys.txt";
  std::string list;
  for (int f : kFrames) list += (list.empty() ? "" : ",") + std::to_string(f) + ":" + dir + "/" + std::to_string(f) + ".png";
  l.env["QE_SNAPSHOT"] = list;
  Result r = run(l);
  ASSERT_EQ(r.status, 0) << describe(r);
}

// The share of pixels that differ by more than kNear (and, in exact, at all); -1 when either
// picture is missing or the sizes differ.
double differing(const std::string& a, const std::string& b, long* litPixels, double* exact) {
  Picture p, q;
  if (!p.load(a) || !q.load(b) || p.w != q.w || p.h != q.h || p.w == 0) return -1;
  long n = 0, any = 0;
  *litPixels = 0;
  auto off = [](int u, int v) { return u > v ? u - v : v - u; };
  for (size_t i = 0; i < p.px.size(); ++i) {
    const Rgb &x = p.px[i], &y = q.px[i];
    if (x.r != y.r || x.g != y.g || x.b != y.b) ++any;
    if (off(x.r, y.r) > kNear || off(x.g, y.g) > kNear || off(x.b, y.b) > kNear) ++n;
    if (lit(x)) ++*litPixels;
  }
  *exact = double(any) / double(p.px.size());
  return double(n) / double(p.px.size());
}

TEST(LinuxArchive, OneFolderWhoseFilesNeedNoNewerCLibraryThan231AndNoSystemSdl) {
  ASSERT_FALSE(archive().empty()) << "LINUX_ARCHIVE names the archive";
  const std::string top = "stone-drift-" + gameVersion();
  std::string listing;
  ASSERT_TRUE(shell("tar -tvzf " + shellWord(archive()), &listing));
  for (const std::string& line : lines(listing)) {
    std::string name = line.substr(line.rfind(' ') + 1);
    EXPECT_EQ(name.rfind(top + "/", 0), 0u) << "one folder: " << line;
  }
  EXPECT_NE(listing.find("-rwxr-xr-x 0/0"), std::string::npos);
  EXPECT_TRUE(std::regex_search(listing, std::regex("-rwxr-xr-x 0/0 .* " + top + "/stone-drift\n")))
      << "the program at the top, to run:\n" << listing;

  SharedScratch tree("files");
  ASSERT_TRUE(shell("tar -xzf " + shellWord(archive()) + " -C " + shellWord(tree.root)));
  const std::string dir = tree.root + "/" + top;
  for (const char* f : {"stone-drift", "lib/libSDL2-2.0.so.0", "lib/libSDL2_mixer-2.0.so.0",
                        "lib/libSDL2_image-2.0.so.0", "assets/img/logo.tga", "assets/snd/fire.wav",
                        "LICENSE", "README.txt", "stone-drift.png", "stone-drift.desktop",
                        "install-desktop-entry"})
    EXPECT_TRUE(exists(dir + "/" + f)) << f;
  EXPECT_EQ(readFile(dir + "/LICENSE"), readFile(sourceDir() + "/LICENSE"));
  std::string report;
  EXPECT_TRUE(shell("desktop-file-validate " + shellWord(dir + "/stone-drift.desktop") + " 2>&1", &report) &&
              report.empty())
      << report;

  // What each ELF file asks of the system: the C library's symbols at 2.31 at most, none of
  // the C++ runtime's, and libraries only of the C library, the GL driver and the archive.
  const std::vector<std::string> allowed = {
      "libc.so.6", "libm.so.6", "libdl.so.2", "libpthread.so.0", "librt.so.1",
      "ld-linux-x86-64.so.2", "libGL.so.1", "libSDL2-2.0.so.0", "libSDL2_mixer-2.0.so.0",
      "libSDL2_image-2.0.so.0"};
  for (const char* f : {"stone-drift", "lib/libSDL2-2.0.so.0", "lib/libSDL2_mixer-2.0.so.0",
                        "lib/libSDL2_image-2.0.so.0"}) {
    std::string symbols, dynamic;
    ASSERT_TRUE(shell("objdump -T " + shellWord(dir + "/" + f), &symbols)) << f;
    ASSERT_TRUE(shell("readelf -d " + shellWord(dir + "/" + f), &dynamic)) << f;
    std::smatch m;
    std::string rest = symbols;
    int highest = 0;
    while (std::regex_search(rest, m, std::regex("GLIBC_2\\.([0-9]+)"))) {
      highest = std::max(highest, std::stoi(m[1].str()));
      rest = m.suffix();
    }
    EXPECT_GT(highest, 0) << f;
    EXPECT_LE(highest, 31) << f << " needs GLIBC_2." << highest;
    EXPECT_EQ(symbols.find("GLIBCXX_"), std::string::npos) << f << " needs the system's libstdc++";
    EXPECT_EQ(symbols.find("CXXABI_"), std::string::npos) << f;
    rest = dynamic;
    while (std::regex_search(rest, m, std::regex("\\(NEEDED\\)[^\\[]*\\[([^\\]]+)\\]"))) {
      EXPECT_NE(std::find(allowed.begin(), allowed.end(), m[1].str()), allowed.end())
          << f << " needs " << m[1].str();
      rest = m.suffix();
    }
  }
}

struct System {
  std::string name, root;
};
void PrintTo(const System& s, std::ostream* os) { *os << s.name; }
std::vector<System> systems() {
  std::vector<System> out;
  std::string all = envOr("LINUX_SYSTEMS", "");
  size_t start = 0;
  while (start < all.size()) {
    size_t comma = all.find(',', start);
    std::string item = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    size_t eq = item.find('=');
    if (eq != std::string::npos) out.push_back({item.substr(0, eq), item.substr(eq + 1)});
    start = comma == std::string::npos ? all.size() : comma + 1;
  }
  return out;
}

class ArchiveInSystem : public ::testing::TestWithParam<System> {};

TEST_P(ArchiveInSystem, FindsEveryLibraryAnswersAndPlaysTheNativeBuildsGame) {
  const System& s = GetParam();
  SharedScratch tree("in-" + s.name);
  const std::string out = tree.root + "/out";
  ASSERT_TRUE(writeFile(tree.root + "/keys.txt", keysText()));
  std::string log;
  bool ran = shell("bash -c " +
                       shellWord("source " + shellWord(sourceDir() + "/scripts/debian-system.sh") +
                                 " && system_binds=(" + shellWord(sourceDir()) + ") && in_system " +
                                 shellWord(s.root) + " bash " +
                                 shellWord(sourceDir() + "/tests/linux/play_in_system.sh") + " " +
                                 shellWord(archive()) + " " + shellWord(out) + " " +
                                 shellWord(tree.root + "/keys.txt") + " " + shellWord(snapshotNames())) +
                       " 2>&1",
                   &log);
  ASSERT_TRUE(ran) << log;
  const std::string status = readFile(out + "/status.txt");
  EXPECT_EQ(status, "version 0\nhelp 0\ndirect 0\nentry 0\ninstall 0\ninstalled 0\n")
      << status << readFile(out + "/direct/out.txt") << readFile(out + "/entry/out.txt");

  // Every program and library finds what it needs: SDL in the archive, the rest in the system.
  const std::string ldd = readFile(out + "/ldd.txt");
  EXPECT_EQ(ldd.find("not found"), std::string::npos) << ldd;
  EXPECT_TRUE(std::regex_search(ldd, std::regex("libSDL2-2\\.0\\.so\\.0 => /tmp/Stone Drift \xc3\xa4/stone-drift-[0-9.]+/lib/")))
      << ldd;
  EXPECT_TRUE(std::regex_search(ldd, std::regex("libGL\\.so\\.1 => /(usr/)?lib/"))) << ldd;

  EXPECT_EQ(readFile(out + "/version.txt"), "Stone Drift " + gameVersion() + "\n");
  EXPECT_NE(readFile(out + "/help.txt").find("QE_SNAPSHOT"), std::string::npos);
  EXPECT_EQ(readFile(out + "/help-err.txt"), "") << "nothing started, nothing to say";
  std::string report;
  EXPECT_TRUE(shell("desktop-file-validate " + shellWord(out + "/installed.desktop") + " 2>&1", &report) &&
              report.empty())
      << report << readFile(out + "/installed.desktop");

  const std::string native = tree.root + "/native";
  ASSERT_TRUE(shell("mkdir -p " + shellWord(native)));
  nativePictures(native);
  for (const char* way : {"direct", "entry", "installed"}) {
    for (int f : kFrames) {
      const std::string name = "/" + std::to_string(f) + ".png";
      long litPixels = 0;
      double exact = 0, share = differing(out + "/" + way + name, native + name, &litPixels, &exact);
      ASSERT_GE(share, 0) << s.name << ", " << way << ": no picture of frame " << f;
      EXPECT_GT(litPixels, 100) << s.name << ", " << way << ", frame " << f << ": an empty picture";
      EXPECT_LE(share, kMostDiffering) << s.name << ", " << way << ", frame " << f;
      if (std::string(way) == "direct")
        std::printf("%s, frame %d: %.3f%% of pixels differ from the native build's, %.3f%% by more than %d\n",
                    s.name.c_str(), f, 100.0 * exact, 100.0 * share, kNear);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Systems, ArchiveInSystem, ::testing::ValuesIn(systems()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
