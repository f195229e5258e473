// The same scripted session drawn by this build and by a build on the other drawing backend:
// the pictures may differ only where an edge drawn twice and an edge drawn once differ, which
// is a few pixels along the lines, never a shape, a colour or a missing part.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/pictures.h"
#include "qe.h"

namespace {

using namespace kit;

constexpr double kMostDiffering = 0.005;  // of the picture's pixels

// The other build's folder, given by the build that runs the test.
std::string otherBuild() {
  const char* dir = std::getenv("GAME_OTHER_BUILD_DIR");
  return dir ? dir : "";
}

// Space at 40 starts a game; fire alone at 130 puts one shot on the field; from 200 on, fire
// held while turning breaks rocks all over the field, full of rocks and shots by frame 900. No sound
// device: the notice that says so is the console's line in the first seconds.
Keys sessionKeys() {
  Keys k;
  k.tap(40, QE_BTN_SPACE).tap(130, QE_BTN_SPACE);
  k.down(200, QE_BTN_LEFT);
  for (int f = 200; f < 900; f += 12) k.tap(f, QE_BTN_SPACE, 3);
  return k;
}

struct Scene {
  const char* name;
  int frame;
};
const Scene kScenes[] = {{"title with the console's line", 30},
                         {"play with the heads-up numbers", 100},
                         {"a shot in flight", 140},
                         {"a field of rocks and shots", 900}};

std::map<int, Picture> session(const std::string& binary, const std::string& dir) {
  writeFile(dir + "/keys.txt", sessionKeys().text);
  Launch l = scripted(kScenes[3].frame);
  l.binary = binary;
  l.env["SDL_AUDIODRIVER"] = "nosuchdriver";
  l.env["QE_INPUT"] = dir + "/keys.txt";
  std::vector<int> frames;
  for (const Scene& s : kScenes) frames.push_back(s.frame);
  auto path = [&](int f) { return dir + "/" + std::to_string(f) + ".png"; };
  l.env["QE_SNAPSHOT"] = snapshotList(frames, path);
  Result r = run(l);
  EXPECT_EQ(r.status, 0) << binary << ": " << describe(r);
  std::map<int, Picture> out;
  for (int f : frames) EXPECT_TRUE(out[f].load(path(f))) << binary << ": no snapshot of " << f;
  return out;
}

TEST(BackendPictures, DifferFromTheOtherBackendsInAtMostHalfAPercentOfPixels) {
  if (otherBuild().empty()) GTEST_SKIP() << "GAME_OTHER_BUILD_DIR names no other build";
  ScratchTree mine("backend-mine"), theirs("backend-theirs");
  std::map<int, Picture> a = session(gameBinary(), mine.root);
  std::map<int, Picture> b = session(otherBuild() + "/game", theirs.root);
  for (const Scene& s : kScenes) {
    const Picture &p = a[s.frame], &q = b[s.frame];
    ASSERT_TRUE(p.w > 0 && p.w == q.w && p.h == q.h) << s.name << ": sizes differ";
    long differing = 0, litPixels = 0;
    for (size_t i = 0; i < p.px.size(); ++i) {
      const Rgb &x = p.px[i], &y = q.px[i];
      if (x.r != y.r || x.g != y.g || x.b != y.b) ++differing;
      if (lit(y)) ++litPixels;
    }
    double share = double(differing) / double(p.px.size());
    // Two black pictures would agree: the other build's must show something.
    EXPECT_GT(litPixels, 100) << s.name << ": the other build's picture is empty";
    EXPECT_LE(share, kMostDiffering) << s.name << ": " << differing << " of " << p.px.size()
                                     << " pixels differ";
    std::printf("%s (frame %d): %.3f%% of pixels differ\n", s.name, s.frame, 100.0 * share);
  }
}

}  // namespace
