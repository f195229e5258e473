// What only the Windows program shows, under Wine on the test display: the same pictures as the
// Linux build at the same frames, a session recorded on Windows replayed on Linux, the players'
// zip run from a folder whose name has a space and a letter outside ASCII, the start-up
// error's message box and the rule that keeps it from automated runs, a run without any
// display, and the program's icon on its window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/pictures.h"
#include "kit/screen_layout.h"
#include "kit/x_windows.h"
#include "qe.h"

namespace {

using namespace kit;

std::string envOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}
std::string linuxGame() { return envOr("LINUX_GAME", sourceDir() + "/build/game"); }
std::string windowsZip() {
  return envOr("WINDOWS_ZIP", sourceDir() + "/build-windows/stone-drift-windows-x64.zip");
}

// Space starts a game at frame 2 and fires at 10: the title, the field of a started game, and
// the shot in flight.
constexpr int kTitle = 1, kStarted = 9, kShot = 20;

// The same scripted run of either program; the snapshots go to dir/<frame>.png.
Result scriptedRun(const std::string& binary, const std::string& dir) {
  Keys keys;
  keys.tap(2, QE_BTN_SPACE).tap(10, QE_BTN_SPACE);
  writeFile(dir + "/keys.txt", keys.text);
  Launch l = scripted(kShot);
  l.binary = binary;
  l.env["QE_INPUT"] = dir + "/keys.txt";
  std::string snaps;
  for (int f : {kTitle, kStarted, kShot})
    snaps += (snaps.empty() ? "" : ",") + std::to_string(f) + ":" + dir + "/" +
             std::to_string(f) + ".png";
  l.env["QE_SNAPSHOT"] = snaps;
  return run(l);
}

TEST(WindowsBuild, TitleStartedGameAndShotArePixelForPixelTheLinuxBuilds) {
  ScratchTree win("win"), lin("lin");
  Result w = scriptedRun(gameBinary(), win.root);
  ASSERT_EQ(w.status, 0) << describe(w);
  Result l = scriptedRun(linuxGame(), lin.root);
  ASSERT_EQ(l.status, 0) << describe(l);
  for (int f : {kTitle, kStarted, kShot}) {
    std::string name = "/" + std::to_string(f) + ".png";
    EXPECT_TRUE(samePixels(win.root + name, lin.root + name)) << "frame " << f;
  }
  // And the pictures are what they should be, not the same wrong thing twice.
  Picture shot;
  ASSERT_TRUE(shot.load(win.root + "/" + std::to_string(kShot) + ".png"));
  EXPECT_EQ(readNumber(shot, layout::hudShipsNumber), 3) << "a game in play, three ships left";
  EXPECT_GT(countIn(shot, {0.48f, 0.065f, 0.52f, 0.46f}, red), 0) << "the red shot";
}

// The players' zip, unpacked into a folder such as a player might make; the game started
// there as Explorer starts it (working folder: its own), settings naming files in it.
TEST(WindowsBuild, TheZipsGameRunsFromAFolderWithASpaceAndANonAsciiLetter) {
  ScratchTree tree("zip");
  std::string folder = tree.root + "/Stone Drift \xc3\xa4";  // "ä"
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_TRUE(shell("cd " + shellWord(folder) + " && unzip -q " + shellWord(windowsZip())));
  std::string program = folder + "/stone-drift-windows-x64";
  ASSERT_TRUE(exists(program + "/stone-drift.exe")) << "the zip holds one folder with stone-drift.exe";
  for (const char* f : {"SDL2.dll", "SDL2_mixer.dll", "SDL2_image.dll", "README.txt",
                        "assets/img/logo.tga", "assets/snd/fire.wav"})
    EXPECT_TRUE(exists(program + "/" + f)) << f;
  ASSERT_TRUE(copyFile(gameBinary(), program + "/game"));  // runs the zip's own stone-drift.exe

  Launch l = scripted(30);
  l.binary = program + "/game";
  l.workDir = program;
  l.env["QE_SNAPSHOT"] = "1:" + program + "/title \xc3\xa4.png";
  l.env["QE_RECORD"] = program + "/session \xc3\xa4.txt";
  Result r = run(l);
  ASSERT_EQ(r.status, 0) << describe(r);
  EXPECT_EQ(r.out.find("failed"), std::string::npos) << "every asset found:\n" << r.out;
  EXPECT_TRUE(exists(program + "/session \xc3\xa4.txt")) << "QE_RECORD wrote its file";

  ScratchTree lin("zip_lin");
  Launch ll = scripted(30);
  ll.binary = linuxGame();
  ll.env["QE_SNAPSHOT"] = "1:" + lin.root + "/title.png";
  ASSERT_EQ(run(ll).status, 0);
  EXPECT_TRUE(samePixels(program + "/title \xc3\xa4.png", lin.root + "/title.png"));
}

// What a player may pass on, and nothing a player has no use for: the zip carries the licence
// as Windows shows text (CRLF), and its program and DLLs carry no symbols or debugging sections.
TEST(WindowsBuild, TheZipCarriesTheLicenceAndItsProgramAndDllsAreStripped) {
  ScratchTree tree("zip_contents");
  ASSERT_TRUE(shell("cd " + shellWord(tree.root) + " && unzip -q " + shellWord(windowsZip())));
  const std::string program = tree.root + "/stone-drift-windows-x64";
  const std::string licence = readFile(program + "/LICENSE.txt");
  for (const char* part : {"MIT License\r\n", "Copyright (c) 2026 Stone Drift developers\r\n",
                           "tools/assetgen", "THE SOFTWARE IS PROVIDED \"AS IS\""})
    EXPECT_NE(licence.find(part), std::string::npos) << part;
  std::string crlf;
  for (char c : readFile(sourceDir() + "/LICENSE")) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(licence, crlf) << "LICENSE.txt is the source tree's LICENSE";
  for (const char* file : {"stone-drift.exe", "SDL2.dll", "SDL2_mixer.dll", "SDL2_image.dll"}) {
    std::string symbols, sections;
    shell("(x86_64-w64-mingw32-nm " + shellWord(program + "/" + file) + " 2>&1)", &symbols);  // says it on stderr
    EXPECT_NE(symbols.find("no symbols"), std::string::npos) << file << ":\n" << symbols.substr(0, 300);
    ASSERT_TRUE(shell("x86_64-w64-mingw32-objdump -h " + shellWord(program + "/" + file), &sections)) << file;
    EXPECT_EQ(sections.find(".debug"), std::string::npos) << file << ":\n" << sections;
  }
}

// A player's bug report: a session recorded by the Windows program replays on the Linux build
// to the same pictures (the recording's steps are taken exactly, whatever the system).
TEST(WindowsBuild, ASessionRecordedOnWindowsReplaysOnLinuxToTheSamePictures) {
  ScratchTree tree("replay");
  const std::string& dir = tree.root;
  Keys keys;
  keys.tap(3, QE_BTN_SPACE).down(8, QE_BTN_LEFT).tap(12, QE_BTN_SPACE).up(30, QE_BTN_LEFT);
  keys.down(40, QE_BTN_UP).tap(50, QE_BTN_SPACE);
  ASSERT_TRUE(writeFile(dir + "/keys.txt", keys.text));
  Launch w = scripted(90);
  w.env["QE_FIXED_STEP"] = "0.0171";  // not a round step: the file must carry it exactly
  w.env["QE_INPUT"] = dir + "/keys.txt";
  w.env["QE_RECORD"] = dir + "/session.txt";
  w.env["QE_SNAPSHOT"] = "45:" + dir + "/w45.png,90:" + dir + "/w90.png";
  Result wr = run(w);
  ASSERT_EQ(wr.status, 0) << describe(wr);

  Launch l = scripted(90);
  l.binary = linuxGame();
  l.env.erase("QE_EXIT_AFTER");  // the replay ends with its last frame
  l.env["QE_REPLAY"] = dir + "/session.txt";
  l.env["QE_SNAPSHOT"] = "45:" + dir + "/l45.png,90:" + dir + "/l90.png";
  Result lr = run(l);
  ASSERT_EQ(lr.status, 0) << describe(lr);
  EXPECT_TRUE(samePixels(dir + "/w45.png", dir + "/l45.png"));
  EXPECT_TRUE(samePixels(dir + "/w90.png", dir + "/l90.png"));
}

// A run without a display, in the Wine of its own that scripts/wine.sh makes for such runs
// (see WineDesktop below); empty when there is none.
Launch withoutDisplay() {
  Launch l;
  l.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_AUDIODRIVER", "dummy"},
           {"WINEPREFIX", envOr("WINE_NODISPLAY_PREFIX", "")}};
  return l;
}

// Without an X display Wine has no window system at all: the program says it cannot open its
// window, in one line, and ends with status 1 (on Windows there is always a display).
TEST(WindowsBuild, NoDisplayEndsWithStatusOneAndOneLine) {
  Launch l = withoutDisplay();
  ASSERT_FALSE(l.env["WINEPREFIX"].empty()) << "WINE_NODISPLAY_PREFIX is not set (scripts/wine.sh)";
  Result r = run(l);
  EXPECT_EQ(r.status, 1) << describe(r);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.err.rfind("game: ", 0), 0u) << r.err;
}

// A start-up error where standard error leads nowhere (as from Explorer) waits in a message
// box until the player closes it; the status is the same as without the box.
TEST(WindowsDialog, StartUpErrorShowsABoxWhenStandardErrorLeadsNowhere) {
  Launch l;
  l.env = {{"QE_EXIT_AFTER", "abc"}, {"SDL_AUDIODRIVER", "dummy"}, {"WINE_GAME_STDERR", "null"}};
  Game game(l);
  std::string box = windowOf(game);
  ASSERT_FALSE(box.empty()) << "no message box: " << describe(game.wait());
  std::string title;
  shell("xdotool getwindowname " + box, &title);
  EXPECT_EQ(title.substr(0, title.find('\n')), "Stone Drift");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(game.running()) << "the box waits for the player";
  EXPECT_TRUE(pressKey(box, "Return"));
  const Result& r = game.wait();
  EXPECT_EQ(r.status, 2) << describe(r);
}

// The same run with QE_NO_DIALOG set, or with standard error read (every other test here):
// no box, the line on standard error, the same status.
TEST(WindowsDialog, NoBoxWithQeNoDialogOrWhenStandardErrorIsRead) {
  Launch quiet;
  quiet.env = {{"QE_EXIT_AFTER", "abc"}, {"SDL_AUDIODRIVER", "dummy"},
               {"WINE_GAME_STDERR", "null"}, {"QE_NO_DIALOG", "1"}};
  quiet.timeoutSeconds = 30;
  Result q = run(quiet);
  EXPECT_FALSE(q.timedOut) << "a box waited";
  EXPECT_EQ(q.status, 2) << describe(q);

  Launch read;
  read.env = {{"QE_EXIT_AFTER", "abc"}, {"SDL_AUDIODRIVER", "dummy"}};
  read.timeoutSeconds = 30;
  Result r = run(read);
  EXPECT_FALSE(r.timedOut) << "a box waited";
  EXPECT_EQ(r.status, 2) << describe(r);
  EXPECT_NE(r.err.find("game: QE_EXIT_AFTER"), std::string::npos) << r.err;
}

// The task bar's and the window switcher's icon, as Wine hands it to the X server: stone-drift.exe's
// own, large and small at the system's sizes, the very images of the icon file it was built
// with; and the program's name as the window's class. Ended by Escape through the server, so it runs with the other tests that send keys.
TEST(WineWindow, TheWindowShowsTheProgramsIconLargeAndSmall) {
  ScratchTree tree("icon");
  Launch l = scripted(100000000);
  l.env["QE_SNAPSHOT"] = "2:" + tree.root + "/running.png";
  Game game(l);
  const std::string window = windowOf(game);
  ASSERT_FALSE(window.empty()) << describe(game.wait());
  // A frame drawn: the window was given its icon before the first.
  ASSERT_TRUE(waitFor(game, [&] { return exists(tree.root + "/running.png"); })) << describe(game.wait());
  const std::vector<uint32_t> icon = windowIcon(window);
  const std::vector<std::string> names = windowClass(window);
  ASSERT_TRUE(shell("xdotool keydown --window " + window + " Escape"));
  const Result& r = game.wait();
  shell("xdotool keyup Escape");  // a key left down in the server repeats into other windows
  EXPECT_EQ(r.status, 0) << describe(r);

  const Bytes ico = readBytes(sourceDir() + "/assets/icon/stone-drift.ico");
  std::vector<int> sizes;
  for (size_t at = 0; at + 2 <= icon.size();) {
    const size_t w = icon[at], h = icon[at + 1], end = at + 2 + w * h;
    ASSERT_LE(end, icon.size());
    sizes.push_back(static_cast<int>(w));
    const std::vector<uint32_t> image(icon.begin() + static_cast<long>(at), icon.begin() + static_cast<long>(end));
    EXPECT_TRUE(image == iconNumbers(icoImage(ico, static_cast<int>(w)))) << w << "x" << h << " is not the icon's";
    at = end;
  }
  EXPECT_EQ(sizes, (std::vector<int>{32, 16})) << "Wine's large and small icons";
  // Wine names the window after the program, as Windows' task bar groups it.
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names[0], "stone-drift.exe");
}

// Whether Wine's desktop process (explorer.exe /desktop) of the given prefix is alive.
bool desktopRunning(const std::string& prefix) {
  DIR* proc = opendir("/proc");
  if (!proc) return false;
  bool found = false;
  while (dirent* e = readdir(proc)) {
    std::string dir = std::string("/proc/") + e->d_name;
    if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
    std::string cmd = readFile(dir + "/cmdline"), env = readFile(dir + "/environ");
    std::string stat = readFile(dir + "/stat");
    size_t close = stat.rfind(')');
    bool zombie = close != std::string::npos && stat.compare(close + 2, 1, "Z") == 0;
    std::string own = std::string(1, '\0') + "WINEPREFIX=" + prefix + '\0';
    if (cmd.find("explorer.exe") != std::string::npos && !zombie &&
        ('\0' + env).find(own) != std::string::npos)
      found = true;
  }
  closedir(proc);
  return found;
}

// Wine starts its desktop process for the first program that needs one, with that program's
// display. Started for a program without a display it cannot live, and a program starting
// beside it finds no desktop (Wine ends it with status 1 before its first line, the output
// empty) or no screens. So a run without a display never shares the other tests' Wine: here it
// comes when no desktop runs there, and a game just after it starts all the same.
TEST(WineDesktop, ARunWithoutADisplayLeavesTheNextGamesStartAlone) {
  std::string shared = envOr("WINEPREFIX", "");
  ASSERT_FALSE(shared.empty()) << "WINEPREFIX is not set (scripts/wine.sh)";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (desktopRunning(shared) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_FALSE(desktopRunning(shared)) << "the desktop process did not end once its games did";

  Result none = run(withoutDisplay());
  EXPECT_EQ(none.status, 1) << describe(none);
  Result next = run(scripted(5));
  EXPECT_EQ(next.status, 0) << describe(next);
}

}  // namespace
