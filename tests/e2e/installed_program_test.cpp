// cmake --install puts a game together that runs from anywhere.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "kit/files.h"
#include "kit/game_run.h"
#include "qe.h"

namespace {

using namespace kit;

// Installs into a scratch prefix, then runs the installed and the built program from a third
// folder with the same script and compares their snapshots.
TEST(Install, TheInstalledGameFindsItsAssetsFromAnyFolder) {
  ScratchTree scratch("install");
  const std::string prefix = scratch.root + "/prefix", away = scratch.root + "/elsewhere";
  std::string cmd = "cmake --install " + shellWord(binaryDir()) + " --prefix " + shellWord(prefix) +
                    " >" + shellWord(scratch.root + "/install.log") + " 2>&1";
  // The command's output goes to the log, which is read back only when the install fails.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile(scratch.root + "/install.log");
  const std::string listing = "/share/metainfo/" + envDir("GAME_APP_ID") + ".metainfo.xml";
  for (const std::string& part :
       {std::string("/bin/game"), std::string("/share/game/assets/img/num.tga"),
        std::string("/share/game/assets/img/logo.tga"), std::string("/share/game/assets/snd/fire.wav"),
        std::string("/share/applications/stone-drift.desktop"),
        std::string("/share/icons/hicolor/scalable/apps/stone-drift.svg"), listing}) {
    EXPECT_TRUE(isFile(prefix + part)) << part;
  }
  std::string desktop = readFile(prefix + "/share/applications/stone-drift.desktop");
  // The leading newline ties the key to the start of a line, so "TryExec=game" would not match.
  EXPECT_NE(desktop.find("\nExec=game"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nIcon=stone-drift"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nStartupWMClass=stone-drift"), std::string::npos) << desktop;
  // Must exist before the key script is written there and before either run uses it as working
  // folder.
  ASSERT_EQ(mkdir(away.c_str(), 0755), 0);

  // A game started, so the play screen's images and sounds are all in use.
  ASSERT_TRUE(writeFile(away + "/keys.txt", Keys().tap(5, QE_BTN_SPACE).text));
  // Frame 3 comes before the tap at frame 5 and so shows the title; frame 40 is the last. The snap
  // prefix keeps the second run from overwriting the first's pictures.
  auto launch = [&](const std::string& binary, const std::string& snap) {
    Launch l = scripted(40);
    l.binary = binary;
    l.workDir = away;
    l.env["QE_INPUT"] = away + "/keys.txt";
    l.env["QE_SNAPSHOT"] = "3:" + away + "/" + snap + "-title.png,40:" + away + "/" + snap +
                           "-play.png";
    return run(l);
  };
  Result installed = launch(prefix + "/bin/game", "installed");
  ASSERT_EQ(installed.status, 0) << describe(installed);
  // Status 0 is not enough: a sound that cannot be loaded only prints a "failed" line and play
  // goes on.
  EXPECT_EQ(installed.out.find("failed"), std::string::npos) << installed.out;
  // The same pictures as the program in the build folder, which finds the source's assets.
  Result built = launch(gameBinary(), "built");
  ASSERT_EQ(built.status, 0) << describe(built);
  for (const char* shot : {"-title.png", "-play.png"}) {
    std::string a = readFile(away + "/installed" + shot), b = readFile(away + "/built" + shot);
    // Two empty strings would compare equal below.
    EXPECT_FALSE(a.empty()) << shot;
    // Compares whole files byte for byte; EXPECT_EQ would print the binary contents on a mismatch.
    EXPECT_TRUE(a == b) << shot;
  }
}

}  // namespace
