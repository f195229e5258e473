// The engine's console as a player reads it: a message longer than a row of a small window
// shows to its last word. Reads the console back through the engine's own font and layout, so
// it runs against the Linux program only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "console.h"
#include "kit/console_text.h"
#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/pictures.h"
#include "kit/x_windows.h"

namespace {

using namespace kit;

// A small screen makes a small window, and the message of a spoiled picture, longer than a row
// there, still shows to its last word: the reason.
TEST(SpoiledAssetMessage, ShowsWholeOnScreenInASmallWindow) {
  ScratchTree tree("smallmsg");
  const std::string& root = tree.root;
  ASSERT_EQ(mkdir((root + "/bin").c_str(), 0755), 0);
  ASSERT_TRUE(shell("cp -r " + shellWord(sourceDir() + "/assets") + " " + shellWord(root + "/assets")));
  std::string logo = root + "/assets/img/logo.tga", good = readFile(logo);
  ASSERT_TRUE(writeFile(logo, good.substr(0, good.size() / 2)));
  PrivateDisplay display("400x300x24");
  ASSERT_FALSE(display.name().empty()) << "no display of the test's own (is Xvfb installed?)";
  Launch l = scripted(10);
  l.workDir = root + "/bin";
  l.env["DISPLAY"] = display.name();
  l.env["QE_SNAPSHOT"] = "5:" + root + "/title.png";
  Result r = run(l);
  ASSERT_EQ(r.status, 0) << describe(r);
  std::string message;
  for (const std::string& line : lines(r.out))
    if (line.rfind("** qeTexBind() logo: ", 0) == 0) message = line;
  ASSERT_NE(message.find(": truncated"), std::string::npos) << r.out;

  Picture title;
  ASSERT_TRUE(title.load(root + "/title.png"));
  ASSERT_LT(title.w, 400) << "the window fits the small screen";
  const qei::ConsoleLayout layout = qei::consoleLayout(title.w, title.h);
  ASSERT_GT(message.size(), static_cast<size_t>(layout.columns)) << "longer than a row";
  std::vector<std::string> rows = consoleRows(title);
  EXPECT_EQ(withoutSpaces(joined(rows)), withoutSpaces(message)) << joined(rows);
  EXPECT_EQ(rows, qei::consoleWrap(message, layout.columns)) << joined(rows);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back().substr(rows.back().rfind(' ') + 1), "truncated") << joined(rows);
}

}  // namespace
