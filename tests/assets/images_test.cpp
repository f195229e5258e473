// The pictures: their TGA form, clean edges, and lettering that sits where the screens need it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "assets/asset_files.h"
#include "kit/screen_layout.h"

namespace {

assets::Tga load(const std::string& file) {
  assets::Tga t;
  const std::string err = assets::parseTga(kit::readBytes(assets::committedImage(file)), t);
  EXPECT_EQ(err, "") << file;
  return t;
}

bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Bounding box of the texels at least minAlpha opaque inside a rectangle; empty if none.
struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool empty() const { return x1 < 0; }
};
Box inkBox(const assets::Tga& t, int minAlpha, int rx = 0, int ry = 0, int rw = -1, int rh = -1) {
  if (rw < 0) rw = t.width;
  if (rh < 0) rh = t.height;
  Box b;
  for (int y = ry; y < ry + rh; ++y) {
    for (int x = rx; x < rx + rw; ++x) {
      if (t.alpha(x, y) < minAlpha) continue;
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
    }
  }
  return b;
}

// The strip: 8 x 2 cells, digits 0-7 in the top row, 8 and 9 at the start of the bottom one.
constexpr int kCols = 8, kRows = 2;

TEST(Images, EveryPictureIsAnUncompressed32BitTgaWithPowerOfTwoSides) {
  for (const std::string& file : assets::kImageFiles) {
    SCOPED_TRACE(file);
    const auto bytes = kit::readBytes(assets::committedImage(file));
    const assets::Tga t = load(file);
    EXPECT_EQ(t.imageType, 2);
    EXPECT_EQ(t.bitsPerPixel, 32);
    EXPECT_EQ(t.descriptor & 0x0f, 8) << "alpha bits";
    EXPECT_EQ(t.descriptor & 0x10, 0) << "rows must run left to right";
    EXPECT_TRUE(powerOfTwo(t.width) && powerOfTwo(t.height)) << t.width << "x" << t.height;
    EXPECT_EQ(bytes.size(), 18u + t.idLength + 4u * t.width * t.height);
  }
}

// The quads sample to the very edge of a picture and a filtered texture wraps around, so any
// ink at an edge would show up along the opposite side of the quad.
TEST(Images, EdgesAreFullyTransparentAndTheInkIsPale) {
  for (const std::string& file : assets::kImageFiles) {
    SCOPED_TRACE(file);
    const assets::Tga t = load(file);
    int edgeInk = 0, darkInk = 0, solid = 0;
    for (int y = 0; y < t.height; ++y) {
      for (int x = 0; x < t.width; ++x) {
        const uint8_t* p = t.at(x, y);
        const bool edge = x < 3 || y < 3 || x >= t.width - 3 || y >= t.height - 3;
        if (edge && p[3] != 0) ++edgeInk;
        if (p[3] >= 16 && std::min({p[0], p[1], p[2]}) < 150) ++darkInk;
        if (p[3] >= 250) ++solid;
      }
    }
    EXPECT_EQ(edgeInk, 0);
    EXPECT_EQ(darkInk, 0) << "lettering is white or a pale tint";
    EXPECT_GT(solid, 200) << "no solid lettering";
  }
}

TEST(Images, EachDigitSitsCentredInItsOwnCellWithAMargin) {
  const assets::Tga t = load("num.tga");
  ASSERT_EQ(t.width % kCols, 0);
  ASSERT_EQ(t.height % kRows, 0);
  const int cw = t.width / kCols, ch = t.height / kRows, margin = cw / 16;
  struct Cell {
    int digit, col, row;
  } cells[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0},
               {5, 5, 0}, {6, 6, 0}, {7, 7, 0}, {8, 0, 1}, {9, 1, 1}};
  std::vector<std::vector<uint8_t>> seen;
  for (const Cell& c : cells) {
    SCOPED_TRACE("digit " + std::to_string(c.digit));
    const int cx = c.col * cw, cy = c.row * ch;
    const Box all = inkBox(t, 1, cx - (c.col ? 1 : 0), cy, cw + (c.col ? 1 : 0), ch);
    ASSERT_FALSE(all.empty());
    EXPECT_GE(all.x0, cx + margin);
    EXPECT_LE(all.x1, cx + cw - 1 - margin);
    EXPECT_GE(all.y0, cy + margin);
    EXPECT_LE(all.y1, cy + ch - 1 - margin);
    const Box solid = inkBox(t, 128, cx, cy, cw, ch);
    EXPECT_NEAR((solid.x0 + solid.x1) / 2.0, cx + (cw - 1) / 2.0, 1.5);
    EXPECT_NEAR((solid.y0 + solid.y1) / 2.0, cy + (ch - 1) / 2.0, 1.5);
    std::vector<uint8_t> alpha;
    for (int y = cy; y < cy + ch; ++y)
      for (int x = cx; x < cx + cw; ++x) alpha.push_back(t.alpha(x, y));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), alpha), 0) << "same picture as an earlier digit";
    seen.push_back(alpha);
  }
  for (int col = 2; col < kCols; ++col) {
    EXPECT_TRUE(inkBox(t, 1, col * cw, ch, cw, ch).empty()) << "unused cell " << col << " of row 1";
  }
}

// A digit cell and a small label are both 0.04 high on screen, side by side in the HUD.
TEST(Images, SmallLabelsShareTheDigitsHeightAndBaseline) {
  const assets::Tga num = load("num.tga");
  const Box digit = inkBox(num, 128, 0, 0, num.width / kCols, num.height / kRows);
  const double cellH = num.height / kRows;
  for (const char* file : {"score.tga", "wave.tga", "ship.tga"}) {
    SCOPED_TRACE(file);
    const assets::Tga label = load(file);
    const Box ink = inkBox(label, 128);
    EXPECT_NEAR(ink.y0 / double(label.height), digit.y0 / cellH, 0.02);
    EXPECT_NEAR(ink.y1 / double(label.height), digit.y1 / cellH, 0.02);
  }
}

// Width of a typical stroke crossed along rows (alongRows) or columns, in texels: the ink of
// each stretch of non-transparent texels that holds a solid one, summed up (sub-texel exact,
// halo included), and the most common of those widths, since most stretches cross one stroke.
double typicalCrossing(const assets::Tga& t, bool alongRows) {
  std::vector<double> widths;
  const int lines = alongRows ? t.height : t.width, length = alongRows ? t.width : t.height;
  for (int i = 0; i < lines; ++i) {
    double ink = 0;
    bool solid = false;
    for (int j = 0; j <= length; ++j) {
      const int a = j < length ? (alongRows ? t.alpha(j, i) : t.alpha(i, j)) : 0;
      if (a) {
        ink += a / 255.0;
        solid = solid || a >= 250;
      } else if (ink > 0) {
        if (solid) widths.push_back(ink);
        ink = 0;
        solid = false;
      }
    }
  }
  std::map<int, int> bins;  // quarter-texel bins
  for (double w : widths) ++bins[static_cast<int>(w * 4)];
  int mode = 0, most = 0;
  for (const auto& [bin, n] : bins) {
    if (n > most) {
      mode = bin;
      most = n;
    }
  }
  double sum = 0, n = 0;
  for (double w : widths) {
    if (std::abs(static_cast<int>(w * 4) - mode) <= 1) {
      sum += w;
      ++n;
    }
  }
  return sum / n;
}

// Every picture is shown 16:3 on the 4:3 window (a label quad, or the strip's 8 x 2 cells of
// 4:3), so on screen its strokes must come out as wide across as they are high.
TEST(Images, StrokesAreEvenOnceStretchedToTheirScreenShape) {
  for (const std::string& file : assets::kImageFiles) {
    SCOPED_TRACE(file);
    const assets::Tga t = load(file);
    const double shownAspect = 16.0 / 3.0;
    const double across = typicalCrossing(t, true) * shownAspect / t.width;  // vertical strokes
    const double down = typicalCrossing(t, false) * 1.0 / t.height;          // horizontal strokes
    EXPECT_NEAR(across / down, 1.0, 0.1) << across << " wide against " << down << " high";
  }
}

// Where the screens place each picture; the solid ink of pictures drawn on the same screen must
// not run into each other where the quads overlap.
struct Placed {
  const char* file;
  kit::Box at;
  int digits;  // 0: a whole picture; 3: three digit cells of "num" from the box's corner
};

struct Rect {
  double x0, y0, x1, y1;
};

Rect inkOnScreen(const Placed& placed) {
  const assets::Tga t = load(placed.file);
  const double x = placed.at.x0, y = placed.at.y0, w = placed.at.x1 - x, h = placed.at.y1 - y;
  if (!placed.digits) {
    const Box b = inkBox(t, 64);
    return {x + w * b.x0 / t.width, y + h * b.y0 / t.height, x + w * (b.x1 + 1) / t.width,
            y + h * (b.y1 + 1) / t.height};
  }
  // Any digit can appear, so take the union of the ten cells' ink.
  const int cw = t.width / kCols, ch = t.height / kRows;
  double fx0 = 1, fy0 = 1, fx1 = 0, fy1 = 0;
  for (int d = 0; d <= 9; ++d) {
    const int col = d % kCols, row = d / kCols;
    const Box b = inkBox(t, 64, col * cw, row * ch, cw, ch);
    fx0 = std::min(fx0, double(b.x0 - col * cw) / cw);
    fx1 = std::max(fx1, double(b.x1 + 1 - col * cw) / cw);
    fy0 = std::min(fy0, double(b.y0 - row * ch) / ch);
    fy1 = std::max(fy1, double(b.y1 + 1 - row * ch) / ch);
  }
  const double cell = kit::layout::kDigit;
  return {x + cell * fx0, y + cell * fy0, x + cell * (placed.digits - 1 + fx1), y + cell * fy1};
}

TEST(Images, LetteringOnEachScreenStaysClearOfItsNeighbours) {
  namespace layout = kit::layout;
  struct Screen {
    const char* name;
    std::vector<Placed> items;
  } screens[] = {
      {"title", {{"logo.tga", layout::logo, 0}, {"continue.tga", layout::continueImg, 0}}},
      {"game over",
       {{"gameover.tga", layout::gameover, 0},
        {"score.tga", layout::scoreLabel, 0},
        {"num.tga", layout::finalScore, 3},
        {"restart.tga", layout::restart, 0}}},
      // A touch screen's page shows its prompts in the others' place.
      {"title by touch", {{"logo.tga", layout::logo, 0}, {"tap_continue.tga", layout::continueImg, 0}}},
      {"game over by touch",
       {{"gameover.tga", layout::gameover, 0},
        {"score.tga", layout::scoreLabel, 0},
        {"num.tga", layout::finalScore, 3},
        {"tap_restart.tga", layout::restart, 0}}},
      {"play",
       {{"score.tga", layout::hudScore, 0},
        {"num.tga", layout::hudScoreNumber, 3},
        {"wave.tga", layout::hudWave, 0},
        {"num.tga", layout::hudWaveNumber, 3},
        {"ship.tga", layout::hudShips, 0},
        {"num.tga", layout::hudShipsNumber, 3},
        {"inv.tga", layout::shieldNotice, 0}}},
  };
  for (const Screen& s : screens) {
    std::vector<Rect> ink;
    for (const Placed& p : s.items) ink.push_back(inkOnScreen(p));
    for (size_t i = 0; i < ink.size(); ++i) {
      for (size_t j = i + 1; j < ink.size(); ++j) {
        const bool apart = ink[i].x1 <= ink[j].x0 || ink[j].x1 <= ink[i].x0 || ink[i].y1 <= ink[j].y0 ||
                           ink[j].y1 <= ink[i].y0;
        EXPECT_TRUE(apart) << s.name << ": " << s.items[i].file << " runs into " << s.items[j].file;
      }
    }
  }
}

}  // namespace
