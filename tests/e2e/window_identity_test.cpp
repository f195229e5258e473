// The running window as a desktop sees it: a class the installed desktop entry names, so the
// desktop shows the game under the entry's name and icon, and the game's own icon on it.
#include <gtest/gtest.h>
#include <signal.h>

#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/pictures.h"
#include "kit/x_windows.h"

namespace {

using namespace kit;

// The value of a key of a desktop entry; empty when it has none.
std::string entryValue(const std::string& entry, const std::string& key) {
  for (const std::string& line : lines(entry)) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

TEST(WindowIdentity, TheWindowHasTheClassItsDesktopEntryNamesAndTheGamesIcon) {
  ScratchTree tree("identity");
  Launch l = scripted(100000000);
  l.env["QE_SNAPSHOT"] = "2:" + tree.root + "/running.png";
  Game game(l);
  std::string window = windowOf(game);
  ASSERT_FALSE(window.empty()) << describe(game.wait());
  // A frame drawn: the window was named and given its icon before the first.
  ASSERT_TRUE(waitFor(game, [&] { return exists(tree.root + "/running.png"); })) << describe(game.wait());

  const std::string entry = readFile(binaryDir() + "/dist/stone-drift.desktop");
  const std::string wmClass = entryValue(entry, "StartupWMClass");
  ASSERT_FALSE(wmClass.empty()) << entry;
  EXPECT_EQ(windowClass(window), (std::vector<std::string>{wmClass, wmClass}));
  const std::vector<uint32_t> icon = windowIcon(window), expected = iconNumbers(sourceDir() + "/assets/icon/stone-drift.png");
  ASSERT_EQ(expected.size(), 2u + 64 * 64);
  EXPECT_TRUE(icon == expected) << "the window's icon: " << icon.size() << " numbers"
                                << (icon.size() >= 2 ? ", " + std::to_string(icon[0]) + "x" + std::to_string(icon[1]) : "");

  kill(game.pid(), SIGTERM);
  const Result& r = game.wait();
  EXPECT_EQ(r.status, 128 + SIGTERM) << describe(r);
}

}  // namespace
