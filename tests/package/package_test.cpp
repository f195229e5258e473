// The Debian package as a player's machine gets it: its fields and the libraries it depends
// on, exactly the files it should hold, nothing lintian objects to, a desktop entry and a
// software-centre listing their validators pass; and, unpacked with dpkg -x into a folder
// whose name has a space, a program that runs from any other folder: it finds its assets,
// shows the build's own title picture, starts a game on Space and ends with status 0 on
// Escape, with the window class its desktop entry names and the game's icon.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kit/assets.h"
#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/pictures.h"
#include "kit/screen_layout.h"
#include "kit/x_windows.h"
#include "qe.h"

namespace {

using namespace kit;

std::string deb() { return envDir("PACKAGE_DEB"); }
std::string version() { return envDir("GAME_VERSION"); }
std::string appId() { return envDir("GAME_APP_ID"); }
std::string linuxGame() { return envDir("LINUX_GAME"); }

// A command's standard output and error together, and its exit status.
struct Output {
  int status = -1;
  std::string text;
};
Output capture(const std::string& cmd) {
  Output o;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return o;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) o.text.append(buf, n);
  const int ws = pclose(p);
  o.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  return o;
}

std::string q(const std::string& path) { return shellWord(path); }

std::string field(const std::string& name) {
  Output o = capture("dpkg-deb -f " + q(deb()) + " " + name);
  while (!o.text.empty() && o.text.back() == '\n') o.text.pop_back();
  return o.status == 0 ? o.text : "";
}

// The value of a key of a desktop entry; empty when it has none.
std::string entryValue(const std::string& entry, const std::string& key) {
  for (const std::string& line : lines(entry)) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

// The package unpacked with dpkg -x (nothing installed) into a folder whose name has a space.
struct Unpacked {
  ScratchTree tree{"package"};
  std::string root = tree.root + "/unpacked stone drift";
  bool ok = !tree.root.empty() && capture("dpkg -x " + q(deb()) + " " + q(root)).status == 0;
  std::string operator()(const std::string& path) const { return root + path; }
};

class Package : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(isFile(deb())) << "PACKAGE_DEB: '" << deb() << "' (scripts/package-test makes it)";
    ASSERT_FALSE(version().empty()) << "GAME_VERSION is not set";
    ASSERT_FALSE(appId().empty()) << "GAME_APP_ID is not set";
  }
};

TEST_F(Package, FieldsNameTheGameAndTheLibrariesItsProgramLinks) {
  EXPECT_EQ(deb().substr(deb().rfind('/') + 1), "stone-drift_" + version() + "_amd64.deb");
  const std::pair<const char*, std::string> fields[] = {{"Package", "stone-drift"},
                                                        {"Version", version()},
                                                        {"Architecture", "amd64"},
                                                        {"Section", "games"},
                                                        {"Priority", "optional"}};
  for (const auto& [name, value] : fields) EXPECT_EQ(field(name), value) << name;
  EXPECT_NE(field("Maintainer").find('@'), std::string::npos) << field("Maintainer");
  const std::vector<std::string> description = lines(field("Description"));
  ASSERT_GE(description.size(), 2u) << "a synopsis and a longer description";
  EXPECT_FALSE(description[0].empty());
  EXPECT_GT(std::atoi(field("Installed-Size").c_str()), 0);

  // Depends as dpkg-shlibdeps found it from the program: name, and the version it needs.
  std::map<std::string, std::string> depends;
  std::stringstream list(field("Depends"));
  for (std::string item; std::getline(list, item, ',');) {
    std::istringstream words(item);
    std::string name;
    words >> name;
    std::string rest;
    std::getline(words, rest);
    depends[name] = rest;
  }
  struct Library {
    const char* what;
    const char* package;
  } libraries[] = {{"SDL2", "libsdl2-2.0-0"},
                   {"SDL2_mixer", "libsdl2-mixer-2.0-0"},
                   {"SDL2_image", "libsdl2-image-2.0-0"},
                   {"OpenGL", "libgl1"}};
  for (const Library& lib : libraries) {
    ASSERT_TRUE(depends.count(lib.package)) << lib.what << ": " << field("Depends");
  }
  for (const char* sdl : {"libsdl2-2.0-0", "libsdl2-mixer-2.0-0", "libsdl2-image-2.0-0"}) {
    EXPECT_NE(depends[sdl].find("(>= "), std::string::npos) << sdl << " without the version it needs";
  }
  for (const auto& [name, rest] : depends) {
    EXPECT_EQ(name.find("-dev"), std::string::npos) << "a player's package needs no " << name;
    // The engine draws its wire sphere itself, on every system.
    EXPECT_NE(name.rfind("libglut", 0), 0u) << "a player's package needs no " << name;
  }
}

TEST_F(Package, HoldsTheProgramItsDataAndDesktopFilesOwnedByRootAndNothingElse) {
  Output o = capture("dpkg-deb -c " + q(deb()));
  ASSERT_EQ(o.status, 0) << o.text;
  std::map<std::string, std::string> files;  // path: mode
  for (const std::string& line : lines(o.text)) {
    std::istringstream in(line);
    std::string mode, owner, size, date, time, path;
    in >> mode >> owner >> size >> date >> time >> path;
    EXPECT_EQ(owner, "root/root") << path;
    if (mode[0] == 'd') {
      EXPECT_EQ(mode, "drwxr-xr-x") << path;
    } else {
      files[path] = mode;
    }
  }
  const std::string program = "-rwxr-xr-x", data = "-rw-r--r--";
  std::map<std::string, std::string> expected = {
      {"./usr/games/stone-drift", program},
      {"./usr/share/applications/stone-drift.desktop", data},
      {"./usr/share/icons/hicolor/scalable/apps/stone-drift.svg", data},
      {"./usr/share/metainfo/" + appId() + ".metainfo.xml", data},
      {"./usr/share/doc/stone-drift/copyright", data},
      {"./usr/share/doc/stone-drift/changelog.gz", data},
      {"./usr/share/man/man6/stone-drift.6.gz", data}};
  for (const auto* table : {&kImages, &kSounds}) {
    for (const AssetFile& a : *table) expected["./usr/share/games/stone-drift/assets/" + std::string(a.path)] = data;
  }
  // The asset folder goes whole into every build, the prompts the page shows on touch screens too.
  for (const char* tap : {"tap_continue.tga", "tap_restart.tga"})
    expected["./usr/share/games/stone-drift/assets/img/" + std::string(tap)] = data;
  EXPECT_EQ(files, expected);
}

TEST_F(Package, LintianFindsNoErrorAndNoWarning) {
  Output o = capture("lintian --display-info --pedantic " + q(deb()));
  // Its tags are lines "X: package: tag ...": E error, W warning, I information, P pedantic.
  // It also says on its error stream that it runs as root, which is no finding.
  int findings = 0;
  for (const std::string& line : lines(o.text)) {
    if (line.size() < 3 || line[1] != ':' || line[2] != ' ') continue;
    ++findings;
    EXPECT_TRUE(line[0] != 'E' && line[0] != 'W') << line;
  }
  EXPECT_EQ(o.status, 0) << o.text;
  std::printf("lintian: %d findings\n%s", findings, o.text.c_str());
}

TEST_F(Package, DesktopEntryAndListingPassTheirValidatorsAndNameWhatThePackageHolds) {
  Unpacked u;
  ASSERT_TRUE(u.ok);
  const std::string desktop = u("/usr/share/applications/stone-drift.desktop");
  const std::string listing = u("/usr/share/metainfo/" + appId() + ".metainfo.xml");
  Output d = capture("desktop-file-validate " + q(desktop));
  EXPECT_EQ(d.status, 0) << d.text;
  EXPECT_EQ(d.text, "") << "hints count too";
  Output a = capture("appstreamcli validate --no-net " + q(listing));
  EXPECT_EQ(a.status, 0) << a.text;
  // The whole tree as a software centre's indexer reads it: listing, desktop entry, icon.
  Output tree = capture("appstreamcli validate-tree --no-net " + q(u.root));
  EXPECT_EQ(tree.status, 0) << tree.text;

  const std::string entry = readFile(desktop);
  const std::string exec = entryValue(entry, "Exec");
  EXPECT_EQ(exec, "/usr/games/stone-drift");
  struct stat st;
  EXPECT_TRUE(stat(u(exec).c_str(), &st) == 0 && (st.st_mode & S_IXOTH)) << exec;
  EXPECT_TRUE(isFile(u("/usr/share/icons/hicolor/scalable/apps/" + entryValue(entry, "Icon") + ".svg")))
      << entryValue(entry, "Icon");
  EXPECT_FALSE(entryValue(entry, "StartupWMClass").empty());

  const std::string meta = readFile(listing);
  for (const std::string& part : {"<id>" + appId() + "</id>",
                                  std::string("<launchable type=\"desktop-id\">stone-drift.desktop</launchable>"),
                                  std::string("<binary>stone-drift</binary>"),
                                  "<release version=\"" + version() + "\""}) {
    EXPECT_NE(meta.find(part), std::string::npos) << part;
  }
  // The licences software centres show: the game's, and the listing's own.
  EXPECT_NE(meta.find("<project_license>MIT</project_license>"), std::string::npos);
  EXPECT_NE(meta.find("<metadata_license>CC0-1.0</metadata_license>"), std::string::npos);
  Output changelog = capture("gzip -dc " + q(u("/usr/share/doc/stone-drift/changelog.gz")));
  EXPECT_EQ(changelog.text.rfind("stone-drift (" + version() + ") ", 0), 0u) << changelog.text;
}

// The copyright file in Debian's machine-readable form: its header, every file under the MIT
// licence held by the game's developers, and the licence's text as a paragraph of its own.
// Paragraphs are split at blank lines, fields at their names; continuation lines start with a
// space.
TEST_F(Package, CopyrightIsMachineReadableAndPutsEveryFileUnderTheMitLicence) {
  Unpacked u;
  ASSERT_TRUE(u.ok);
  std::vector<std::map<std::string, std::string>> paragraphs(1);
  std::string last;
  for (const std::string& line : lines(readFile(u("/usr/share/doc/stone-drift/copyright")))) {
    if (line.empty()) {
      if (!paragraphs.back().empty()) paragraphs.emplace_back();
    } else if (line[0] == ' ') {
      paragraphs.back()[last] += "\n" + line.substr(1);
    } else {
      const size_t colon = line.find(':');
      ASSERT_NE(colon, std::string::npos) << "not a field: " << line;
      last = line.substr(0, colon);
      paragraphs.back()[last] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
  }
  if (paragraphs.back().empty()) paragraphs.pop_back();
  ASSERT_EQ(paragraphs.size(), 3u) << "header, files, licence";
  EXPECT_EQ(paragraphs[0]["Format"], "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
  EXPECT_EQ(paragraphs[0]["Upstream-Name"], "Stone Drift");
  EXPECT_EQ(paragraphs[1]["Files"], "*");
  EXPECT_NE(paragraphs[1]["Copyright"].find("Stone Drift developers"), std::string::npos);
  EXPECT_EQ(paragraphs[1]["License"], "MIT");
  const std::string licence = paragraphs[2]["License"];
  EXPECT_EQ(licence.rfind("MIT\nPermission is hereby granted, free of charge", 0), 0u) << licence;
  EXPECT_NE(licence.find("THE SOFTWARE IS PROVIDED \"AS IS\""), std::string::npos) << licence;
}

TEST_F(Package, UnpackedIntoAFolderWithASpaceItsProgramRunsFromAnotherFolder) {
  Unpacked u;
  ASSERT_TRUE(u.ok);
  const std::string program = u("/usr/games/stone-drift"), away = u.tree.root + "/elsewhere";
  ASSERT_EQ(mkdir(away.c_str(), 0755), 0);

  // The title of either program at the same frame, started in a folder with no assets near.
  auto title = [&](const std::string& binary, const std::string& png) {
    Launch l = scripted(4);
    l.binary = binary;
    l.workDir = away;
    l.env["QE_SNAPSHOT"] = "3:" + png;
    return run(l);
  };
  Result packaged = title(program, away + "/packaged.png");
  ASSERT_EQ(packaged.status, 0) << describe(packaged);
  EXPECT_EQ(packaged.out.find("failed"), std::string::npos) << "assets not found:\n" << packaged.out;
  Result built = title(linuxGame(), away + "/built.png");
  ASSERT_EQ(built.status, 0) << describe(built);
  EXPECT_TRUE(samePixels(away + "/packaged.png", away + "/built.png"));
  Picture shown;
  ASSERT_TRUE(shown.load(away + "/packaged.png"));
  const Box logoClear{layout::logo.x0, layout::logo.y0, layout::logo.x1, layout::continueImg.y0};
  EXPECT_EQ(closestImage(shown, layout::logo, logoClear, {"logo", "gameover"}), "logo");

  // Played from the X server as a player would: Space starts a game, Escape ends the program.
  // Snapshots every few frames are the test's clock (as in tests/e2e_serial/window_test.cpp):
  // a key is held until two more are drawn, so some frame surely reads it held.
  constexpr int kSafety = 3000;
  const SnapshotClock clock{away + "/clock", 20, 4, 400};
  ASSERT_EQ(mkdir(clock.dir.c_str(), 0755), 0);
  Launch l = scripted(kSafety);
  l.binary = program;
  l.workDir = away;
  l.env["QE_SNAPSHOT"] = clock.setting() + "," + std::to_string(kSafety) + ":" + clock.path(kSafety);
  Game game(l);
  const std::string window = windowOf(game);
  ASSERT_FALSE(window.empty()) << describe(game.wait());
  auto drawn = [&](int f) { return f <= clock.last && waitFor(game, [&] { return exists(clock.path(f)); }); };
  ASSERT_TRUE(drawn(clock.first)) << describe(game.wait());

  // The desktop knows the window by the class its entry names, and shows the game's icon.
  const std::string wmClass = entryValue(readFile(u("/usr/share/applications/stone-drift.desktop")), "StartupWMClass");
  EXPECT_EQ(windowClass(window), (std::vector<std::string>{wmClass, wmClass}));
  const std::vector<uint32_t> icon = iconNumbers(sourceDir() + "/assets/icon/stone-drift.png");
  ASSERT_FALSE(icon.empty());
  EXPECT_TRUE(windowIcon(window) == icon) << "the window's icon is not the game's";

  ASSERT_TRUE(shell("xdotool keydown --window " + window + " space"));
  const bool held = drawn(clock.latest() + 2 * clock.every);
  ASSERT_TRUE(shell("xdotool keyup --window " + window + " space") && held) << describe(game.wait());
  const int started = clock.latest();
  ASSERT_TRUE(drawn(started + 2 * clock.every)) << describe(game.wait());
  const int playing = clock.latest();
  // Escape acts as it goes down; the window may be gone before it comes up.
  ASSERT_TRUE(shell("xdotool keydown --window " + window + " Escape"));
  const Result& r = game.wait();
  shell("xdotool keyup Escape");  // a key left down in the server repeats into other windows
  EXPECT_TRUE(endedBeforeItsSnapshots(r)) << describe(r);
  EXPECT_FALSE(exists(clock.path(kSafety))) << "Escape did not end the game";
  EXPECT_EQ(r.out.find("failed"), std::string::npos) << r.out;
  Picture before, play;
  ASSERT_TRUE(before.load(clock.path(clock.first)) && play.load(clock.path(playing)));
  EXPECT_EQ(readNumber(before, layout::hudShipsNumber), -1) << "no game before the key";
  EXPECT_EQ(readNumber(play, layout::hudShipsNumber), 3) << "a game in play at frame " << playing;
}

}  // namespace
