// The program given what a careless or hostile user might: files that never end or are no
// files, a recording that would overwrite its source or was cut short, a full disk, sounds
// whose headers broke SDL's converter, a sound device that keeps failing. Each is named in one
// line: a setting ends the run with status 2, an asset costs only itself and play goes on;
// nothing hangs, and the sanitizer build has nothing to report.
#include <dirent.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/assets.h"
#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/wav_tga.h"
#include "kit/x_windows.h"
#include "qe.h"

namespace {

using namespace kit;

void expectClean(const Result& r) {
  EXPECT_FALSE(r.timedOut) << describe(r);
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << describe(r);
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << describe(r);
}

// The one line of standard error, which must hold every part.
void expectOneLine(const Result& r, const std::vector<std::string>& parts) {
  std::vector<std::string> err = lines(r.err);
  ASSERT_EQ(err.size(), 1u) << describe(r);
  EXPECT_EQ(err[0].rfind("game: ", 0), 0u) << err[0];
  for (const std::string& part : parts) EXPECT_NE(err[0].find(part), std::string::npos) << err[0];
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const std::string kSession = "game-record 2\n1 step 0\n2 down 21\n2 step 0.0166\n3 up 21\n"
                             "3 step 0.0166\nend 3\n";

struct Refusal {
  const char* name;
  std::map<std::string, std::string> env;  // @ is the test's scratch folder
  std::vector<std::string> says;
};

const Refusal kRefusals[] = {
    {"InputFifo", {{"QE_INPUT", "@/fifo"}}, {"QE_INPUT", "@/fifo", "is a FIFO"}},
    {"ReplayFifo", {{"QE_REPLAY", "@/fifo"}}, {"QE_REPLAY", "is a FIFO"}},
    {"RecordFifo", {{"QE_RECORD", "@/fifo"}}, {"QE_RECORD", "is a FIFO"}},
    {"InputEndless", {{"QE_INPUT", "/dev/zero"}}, {"QE_INPUT", "/dev/zero", "is a device"}},
    {"ReplayEndless", {{"QE_REPLAY", "/dev/zero"}}, {"QE_REPLAY", "is a device"}},
    {"RecordDevice", {{"QE_RECORD", "/dev/full"}}, {"QE_RECORD", "is a device"}},
    {"InputFolder", {{"QE_INPUT", "@"}}, {"QE_INPUT", "is a folder"}},
    {"InputTooLarge", {{"QE_INPUT", "@/huge.txt"}}, {"QE_INPUT", "is larger than 64 MB"}},
    {"ReplayTooLarge", {{"QE_REPLAY", "@/huger.txt"}}, {"QE_REPLAY", "is larger than 1024 MB"}},
    {"RecordOverReplay", {{"QE_REPLAY", "@/session.txt"}, {"QE_RECORD", "@/session.txt"}},
     {"QE_RECORD", "is the file QE_REPLAY reads"}},
    {"RecordOverReplayByLink", {{"QE_REPLAY", "@/session.txt"}, {"QE_RECORD", "@/link.txt"}},
     {"QE_RECORD", "@/link.txt", "is the file QE_REPLAY reads"}},
    {"ReplayCutMidLine", {{"QE_REPLAY", "@/cut-line.txt"}}, {"QE_REPLAY", "line 4 is cut short"}},
    {"ReplayWithoutItsEnd", {{"QE_REPLAY", "@/no-end.txt"}},
     {"QE_REPLAY", "no closing line", "after frame 3"}},
    {"SnapshotToADevice", {{"QE_SNAPSHOT", "2:@/full.png"}},
     {"QE_SNAPSHOT", "@/full.png", "is not a regular file"}},
    {"RecordOverInput", {{"QE_INPUT", "@/keys.txt"}, {"QE_RECORD", "@/keys.txt"}},
     {"QE_RECORD", "is the file QE_INPUT reads"}},
    {"RecordOverInputByLink", {{"QE_INPUT", "@/keys.txt"}, {"QE_RECORD", "@/keys-link.txt"}},
     {"QE_RECORD", "@/keys-link.txt", "is the file QE_INPUT reads"}},
    {"StepLongerThanAFrameMayTake", {{"QE_FIXED_STEP", "0.5"}}, {"QE_FIXED_STEP", "at most 0.1"}},
    {"RecordOverAFileOfAnotherKind", {{"QE_RECORD", "@/notes.txt"}},
     {"QE_RECORD", "@/notes.txt", "holds something else (it begins 'my notes"}},
};

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, WithOneLineAndStatusTwoAndNothingWaitedForOrDestroyed) {
  const Refusal& c = GetParam();
  ScratchTree scratch("refused");
  const std::string& dir = scratch.root;
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  FILE* huge = std::fopen((dir + "/huge.txt").c_str(), "wb");
  ASSERT_NE(huge, nullptr);
  ASSERT_EQ(ftruncate(fileno(huge), (64 << 20) + 1), 0);  // sparse: no disk taken
  std::fclose(huge);
  FILE* huger = std::fopen((dir + "/huger.txt").c_str(), "wb");  // past a recording's 1 GB
  ASSERT_NE(huger, nullptr);
  ASSERT_EQ(ftruncate(fileno(huger), (off_t(1) << 30) + 1), 0);
  std::fclose(huger);
  ASSERT_TRUE(writeFile(dir + "/session.txt", kSession));
  ASSERT_EQ(symlink((dir + "/session.txt").c_str(), (dir + "/link.txt").c_str()), 0);
  ASSERT_TRUE(writeFile(dir + "/cut-line.txt", kSession.substr(0, kSession.find("2 step") + 9)));
  ASSERT_TRUE(writeFile(dir + "/no-end.txt", kSession.substr(0, kSession.find("end"))));
  ASSERT_EQ(symlink("/dev/full", (dir + "/full.png").c_str()), 0);
  const std::string keys = "2 down 21\n3 up 21\n", notes = "my notes\n";
  ASSERT_TRUE(writeFile(dir + "/keys.txt", keys));
  ASSERT_EQ(symlink((dir + "/keys.txt").c_str(), (dir + "/keys-link.txt").c_str()), 0);
  ASSERT_TRUE(writeFile(dir + "/notes.txt", notes));
  Launch l = scripted(5);
  l.timeoutSeconds = 60;
  for (const auto& [name, value] : c.env) {
    std::string v = value;
    if (size_t at = v.find('@'); at != std::string::npos) v.replace(at, 1, dir);
    l.env[name] = v;
  }
  std::vector<std::string> says;
  for (std::string part : c.says) {
    if (size_t at = part.find('@'); at != std::string::npos) part.replace(at, 1, dir);
    says.push_back(part);
  }
  Result r = run(l);
  expectClean(r);
  EXPECT_EQ(r.status, 2) << describe(r);
  expectOneLine(r, says);
  EXPECT_EQ(readFile(dir + "/session.txt"), kSession) << "the replayed session was touched";
  EXPECT_EQ(readFile(dir + "/keys.txt"), keys) << "the scripted keys were touched";
  EXPECT_EQ(readFile(dir + "/notes.txt"), notes) << "a file that is no recording was touched";
  struct stat st;
  ASSERT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Files, Refused, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

// A full disk, as the file size limit makes one: the write fails part way (the signal a
// process gets for it is ignored, as a disk's own error gives none). The launcher's shell
// sets the limit, then runs the program, through the sanitizer build's launcher if there is one.
Result runOnAFullDisk(Launch l, int blocks, const std::string& dir) {
  std::string limit = dir + "/full-disk.sh", wrapper = dir + "/launch.sh";
  writeFile(limit, "ulimit -f " + std::to_string(blocks) + "\ntrap '' XFSZ\nexec \"$@\"\n");
  const char* sanitizer = std::getenv("GAME_TEST_LAUNCHER");
  std::string through = sanitizer ? kit::shellWord(sanitizer) + " " : std::string();
  writeFile(wrapper, "#!/bin/sh\nexec " + through + "/bin/sh " + kit::shellWord(limit) + " \"$@\"\n");
  chmod(wrapper.c_str(), 0755);
  l.launcher = wrapper;
  Game g(l);
  return g.wait();
}

TEST(FullDisk, ASnapshotThatCannotBeWrittenWholeIsNamedAndLeavesNoHalfPicture) {
  ScratchTree scratch("fulldisk");
  const std::string& dir = scratch.root;
  ASSERT_EQ(mkdir((dir + "/shots").c_str(), 0755), 0);
  Launch l = scripted(5);
  l.env["QE_SNAPSHOT"] = "3:" + dir + "/shots/title.png";
  Result r = runOnAFullDisk(l, 4, dir);  // far less than the picture
  expectClean(r);
  EXPECT_EQ(r.status, 2) << describe(r);
  expectOneLine(r, {"QE_SNAPSHOT", dir + "/shots/title.png", "File too large"});
  std::string listing = dir + "/listing";
  std::string list = "ls -A " + kit::shellWord(dir + "/shots") + " > " + kit::shellWord(listing);
  ASSERT_EQ(std::system(list.c_str()), 0);
  EXPECT_EQ(readFile(listing), "") << "a half picture or its temporary file is left";
}

TEST(FullDisk, ARecordingThatFillsTheDiskIsNamedAndItsReplayRefused) {
  ScratchTree scratch("fullrec");
  const std::string& dir = scratch.root;
  Launch l = scripted(200);
  l.env["QE_RECORD"] = dir + "/session.txt";
  Result r = runOnAFullDisk(l, 4, dir);  // 4 blocks of 512 bytes: some 70 frames
  expectClean(r);
  EXPECT_EQ(r.status, 2) << describe(r);
  expectOneLine(r, {"QE_RECORD", dir + "/session.txt", "File too large"});
  std::string recorded = readFile(dir + "/session.txt");
  EXPECT_GT(recorded.size(), 100u);
  EXPECT_LE(recorded.size(), 2048u);
  Launch replay = scripted(5);
  replay.env.erase("QE_EXIT_AFTER");
  replay.env["QE_REPLAY"] = dir + "/session.txt";
  Result rr = run(replay);
  expectClean(rr);
  EXPECT_EQ(rr.status, 2) << describe(rr);
  expectOneLine(rr, {"QE_REPLAY", "cut short"});
}

// Snapshot names as long as a folder entry may be (255 bytes), in one-byte and two-byte
// characters: each written, with no temporary name beside it left over.
TEST(LongNames, SnapshotsWithNamesAsLongAsAFolderAllowsAreWritten) {
  ScratchTree scratch("long_names");
  std::string accented;
  while (accented.size() < 250) accented += "\xc3\xa9";  // e with an acute accent
  const std::vector<std::string> names = {std::string(236, 'b') + ".png",
                                          std::string(251, 'a') + ".png", accented + ".png"};
  std::vector<int> frames = {1, 2, 3};
  Launch l = scripted(3);
  l.env["QE_SNAPSHOT"] = snapshotList(frames, [&](int f) { return scratch.root + "/" + names[f - 1]; });
  Result r = run(l);
  expectClean(r);
  EXPECT_EQ(r.status, 0) << describe(r);
  for (const std::string& name : names) {
    SCOPED_TRACE(std::to_string(name.size()) + " bytes");
    EXPECT_TRUE(isFile(scratch.root + "/" + name));
  }
  std::string listing = scratch.root + "/../long_names_listing";
  ASSERT_EQ(std::system(("ls -A " + kit::shellWord(scratch.root) + " > " + kit::shellWord(listing)).c_str()), 0);
  EXPECT_EQ(lines(readFile(listing)).size(), names.size()) << readFile(listing);
  std::remove(listing.c_str());
}

// The files whose headers made SDL's converter write past its buffer or ask for gigabytes, a
// FIFO and a device in the assets' place: each named with the file and why, and the game
// plays on with the rest.
TEST(HostileAssets, SoundsAndPicturesThatAreNoneAreNamedAndPlayGoesOn) {
  ScratchTree tree("hostile_assets");
  const std::string& root = tree.root;
  for (const char* sub : {"/bin", "/assets", "/assets/snd", "/assets/img"})
    ASSERT_EQ(mkdir((root + sub).c_str(), 0755), 0);
  for (const auto* list : {&kSounds, &kImages})
    for (const AssetFile& a : *list)
      ASSERT_TRUE(copyFile(sourceDir() + "/assets/" + a.path, root + "/assets/" + a.path));
  auto replace = [&](const std::string& path) {
    std::string full = root + "/assets/" + path;
    std::remove(full.c_str());
    return full;
  };
  // fire, hit, wave and the tune: the two crashes, eight channels at 2 Hz, a FIFO.
  std::vector<const AssetFile*> sounds;
  for (const AssetFile& a : kSounds) sounds.push_back(&a);
  ASSERT_GE(sounds.size(), 4u);
  ASSERT_TRUE(writeFile(replace(sounds[0]->path), wavFile(1, 1, 1, 16, Bytes(24348, 0x11))));
  ASSERT_TRUE(writeFile(replace(sounds[1]->path), wavFile(1, 1, 1, 16, Bytes(48696, 0x22))));
  ASSERT_TRUE(writeFile(replace(sounds[2]->path), wavFile(1, 8, 2, 16, Bytes(400000, 0))));
  ASSERT_EQ(mkfifo(replace(sounds[3]->path).c_str(), 0600), 0);
  // The first picture drawn on the title, as a FIFO; the second as a link to an endless device.
  const AssetFile* logo = nullptr;
  const AssetFile* cont = nullptr;
  for (const AssetFile& a : kImages) {
    if (std::string(a.name) == "logo") logo = &a;
    if (std::string(a.name) == "continue") cont = &a;
  }
  ASSERT_TRUE(logo && cont);
  ASSERT_EQ(mkfifo(replace(logo->path).c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", replace(cont->path).c_str()), 0);
  ASSERT_TRUE(copyFile(gameBinary(), root + "/bin/game"));
  Keys keys;
  keys.tap(5, QE_BTN_SPACE).tap(12, QE_BTN_SPACE).tap(20, QE_BTN_SPACE);
  ASSERT_TRUE(writeFile(root + "/keys.txt", keys.text));
  Launch l = scripted(40);
  l.timeoutSeconds = 90;
  l.binary = root + "/bin/game";
  l.workDir = root + "/bin";
  l.env["QE_INPUT"] = root + "/keys.txt";
  Result r = run(l);
  expectClean(r);
  ASSERT_EQ(r.status, 0) << describe(r);
  const std::string reasons[] = {"sample rate 1 Hz", "sample rate 1 Hz", "sample rate 2 Hz",
                                 "is a FIFO"};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(sounds[i]->name);
    EXPECT_EQ(count(r.out, std::string("** qeSndNew() ") + sounds[i]->name + " failed"), 1) << r.out;
    EXPECT_EQ(count(r.out, sounds[i]->path + std::string(": ") + reasons[i]), 1)
        << r.out;
  }
  EXPECT_EQ(count(r.out, "** qeTexBind() logo: "), 1) << r.out;
  EXPECT_NE(r.out.find(logo->path + std::string(": is a FIFO")), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(cont->path + std::string(": is a device")), std::string::npos) << r.out;
}

// Assets that are not there, each named with the path the game asked for and why: a link to
// nothing, a loop of links, and a whole assets folder missing, where the one line says every
// place the game looked. Play goes on without them.
struct MissingAsset {
  const char* name;
  const char* how;  // "dangling", "loop" or "folder"
  std::vector<std::string> says;  // in standard output; @ is the scratch folder
};

const MissingAsset kMissingAssets[] = {
    {"LinkToNothing", "dangling", {": @/bin/../assets/", " is a link to nothing; not loaded"}},
    {"LoopOfLinks", "loop", {": @/bin/../assets/", " cannot be followed: Too many levels of symbolic links"}},
    {"NoAssetsFolder", "folder", {": not found in @/bin/../assets/", " or @/bin/assets/"}},
};

class AssetsNotThere : public ::testing::TestWithParam<MissingAsset> {};

TEST_P(AssetsNotThere, EachIsNamedWithWhyAndPlayGoesOn) {
  const MissingAsset& c = GetParam();
  ScratchTree tree("missing_assets");
  const std::string& root = tree.root;
  ASSERT_EQ(mkdir((root + "/bin").c_str(), 0755), 0);
  ASSERT_TRUE(copyFile(gameBinary(), root + "/bin/game"));
  std::string how = c.how;
  const AssetFile& sound = kSounds[0];
  const AssetFile* image = &kImages[0];
  if (how != "folder") {
    for (const char* sub : {"/assets", "/assets/snd", "/assets/img"})
      ASSERT_EQ(mkdir((root + sub).c_str(), 0755), 0);
    for (const auto* list : {&kSounds, &kImages})
      for (const AssetFile& a : *list)
        ASSERT_TRUE(copyFile(sourceDir() + "/assets/" + a.path, root + "/assets/" + a.path));
    for (const AssetFile* a : {&sound, image}) {
      std::string full = root + "/assets/" + a->path;
      std::remove(full.c_str());
      if (how == "dangling") {
        ASSERT_EQ(symlink((root + "/nothing").c_str(), full.c_str()), 0);
      } else {
        ASSERT_EQ(symlink((full + ".other").c_str(), full.c_str()), 0);
        ASSERT_EQ(symlink(full.c_str(), (full + ".other").c_str()), 0);
      }
    }
  }
  Launch l = scripted(5);
  l.binary = root + "/bin/game";
  l.workDir = root + "/bin";
  Result r = run(l);
  expectClean(r);
  ASSERT_EQ(r.status, 0) << describe(r);
  std::vector<std::string> says;
  for (std::string part : c.says) {
    for (size_t at = part.find('@'); at != std::string::npos; at = part.find('@'))
      part.replace(at, 1, root);
    says.push_back(part);
  }
  std::vector<std::string> named;
  for (const std::string& line : lines(r.out))
    if (line.find(" not loaded") != std::string::npos) named.push_back(line);
  if (how == "folder") {
    // Every asset named, and where the game looked said once.
    EXPECT_EQ(named.size(), kSounds.size() + kImages.size()) << r.out;
    EXPECT_EQ(count(r.out, "not found in "), 1) << r.out;
    for (const std::string& part : says) EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
    return;
  }
  for (const AssetFile* a : {&sound, image}) {
    SCOPED_TRACE(a->path);
    std::string line;
    for (const std::string& n : named)
      if (n.find(std::string("../assets/") + a->path + ": ") != std::string::npos) line = n;
    ASSERT_FALSE(line.empty()) << r.out;
    for (const std::string& part : says) EXPECT_NE(line.find(part), std::string::npos) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Assets, AssetsNotThere, ::testing::ValuesIn(kMissingAssets),
                         [](const ::testing::TestParamInfo<MissingAsset>& info) {
                           return std::string(info.param.name);
                         });

// Memory that runs out while a setting's file is taken in: one line and status 2, not an
// abort. The address space is limited by prlimit, which the sanitizers' own reservations
// would not survive, so this is the plain build's test.
TEST(OutOfMemory, AScriptLargerThanMemoryIsNamedNotAborted) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
  if (std::system("command -v prlimit > /dev/null") != 0) GTEST_SKIP() << "no prlimit";
  ScratchTree scratch("oom");
  const std::string& dir = scratch.root;
  // 60 MB of the shortest lines there are: some nine million button events.
  std::string line = "1 up 1\n", text;
  text.reserve(60u << 20);
  while (text.size() + line.size() <= (60u << 20)) text += line;
  ASSERT_TRUE(writeFile(dir + "/keys.txt", text));
  text.clear();
  text.shrink_to_fit();
  std::string wrapper = dir + "/limited.sh";
  // Enough for the program and the file, not for what it would make of it.
  writeFile(wrapper, "#!/bin/sh\nexec prlimit --as=400000000 \"$@\"\n");
  chmod(wrapper.c_str(), 0755);
  Launch l = scripted(5);
  l.env["QE_INPUT"] = dir + "/keys.txt";
  l.launcher = wrapper;
  Game g(l);
  Result r = g.wait();
  expectClean(r);
  EXPECT_EQ(r.status, 2) << describe(r);
  expectOneLine(r, {"QE_INPUT", "out of memory"});
}

// The disk driver writing to a full device stands for an output that opens and cannot play.
// A few reopenings, one line that it keeps failing, then at most a try a second; the frames
// run on.
TEST(FailingSoundDevice, IsLetGoAfterAFewReopeningsAndPlayGoesOn) {
  Keys keys;
  keys.tap(5, QE_BTN_SPACE).tap(30, QE_BTN_SPACE).tap(60, QE_BTN_SPACE);
  ScratchTree scratch("failing_device");
  ASSERT_TRUE(writeFile(scratch.root + "/keys.txt", keys.text));
  Launch l = scripted(600);
  l.env["SDL_AUDIODRIVER"] = "disk";
  l.env["SDL_DISKAUDIOFILE"] = "/dev/full";
  l.env["QE_INPUT"] = scratch.root + "/keys.txt";
  auto start = std::chrono::steady_clock::now();
  Result r = run(l);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  expectClean(r);
  ASSERT_EQ(r.status, 0) << describe(r);
  EXPECT_EQ(count(r.err, "game: sound: the output device went away; reopening\n"), 3) << r.err;
  EXPECT_EQ(count(r.err, "game: sound: the output device keeps failing; running silent"), 1)
      << r.err;
  int opened = count(r.err, "Writing to file [/dev/full]");
  EXPECT_LE(opened, 1 + 3 + static_cast<int>(seconds) + 1) << r.err;
  std::printf("600 frames at a fixed step in %.1f s; the device opened %d times\n", seconds, opened);
}

// Connections to a display of the test's own that take every client slot but the given few, as
// other programs would: raw sockets that never finish the greeting, which the server counts
// all the same.
class FullDisplay {
 public:
  explicit FullDisplay(int free) {
    if (display.name().empty()) return;
    std::string socketPath = "/tmp/.X11-unix/X" + display.name().substr(1);
    for (int i = 0; i < 4096 && connects(); ++i) {
      int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un at{};
      at.sun_family = AF_UNIX;
      std::snprintf(at.sun_path, sizeof at.sun_path, "%s", socketPath.c_str());
      if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        if (fd >= 0) close(fd);
        return;
      }
      held.push_back(fd);
    }
    if (static_cast<int>(held.size()) < free) return;
    for (int i = 0; i < free; ++i) {
      close(held.back());
      held.pop_back();
    }
    // The server sees the slots free once it has read the closes.
    for (int i = 0; i < 100 && !(ready = connects()); ++i) usleep(20000);
  }
  FullDisplay(const FullDisplay&) = delete;
  FullDisplay& operator=(const FullDisplay&) = delete;
  ~FullDisplay() {
    for (int fd : held) close(fd);
  }
  const std::string& name() const { return display.name(); }
  bool ready = false;  // the slots asked for free, and no more

 private:
  bool connects() const { return shell("xdpyinfo -display " + display.name() + " > /dev/null"); }
  PrivateDisplay display{"640x480x24"};
  std::vector<int> held;
};

// A display with no more client slots free than SDL's two connections take, and too few files
// to spare: the program plays to the end and closes its recording. (A further connection of
// the program's own, opened mid-game, once ended the run on the spot in both.)
TEST(ScarceDisplay, SdlsConnectionsAreAllThePlayNeedsToCloseItsRecording) {
  if (std::system("command -v prlimit > /dev/null") != 0) GTEST_SKIP() << "no prlimit";
  if (std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "").empty())
    GTEST_SKIP() << "no display";
  struct Case {
    const char* what;
    bool fullServer;
    const char* fileLimit;  // prlimit's --nofile, or none
  } cases[] = {{"a server with two client slots free", true, nullptr},
               {"eight files at most", false, "8"}};
  Keys keys;
  keys.tap(5, QE_BTN_SPACE).tap(20, QE_BTN_SPACE).tap(40, QE_BTN_SPACE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchTree scratch("scarce_display");
    const std::string& dir = scratch.root;
    ASSERT_TRUE(writeFile(dir + "/keys.txt", keys.text));
    std::optional<FullDisplay> full;
    Launch l = scripted(60);
    l.env["QE_INPUT"] = dir + "/keys.txt";
    l.env["QE_RECORD"] = dir + "/run.rec";
    if (c.fullServer) {
      full.emplace(2);
      ASSERT_TRUE(full->ready) << "could not leave the display two free slots";
      l.env["DISPLAY"] = full->name();
    }
    if (c.fileLimit) {
      std::string wrapper = dir + "/limited.sh";
      writeFile(wrapper, std::string("#!/bin/sh\nexec prlimit --nofile=") + c.fileLimit +
                             " \"$@\"\n");
      chmod(wrapper.c_str(), 0755);
      l.launcher = wrapper;
    }
    Result r = run(l);
    expectClean(r);
    EXPECT_EQ(r.status, 0) << describe(r);
    std::vector<std::string> rec = lines(readFile(dir + "/run.rec"));
    ASSERT_FALSE(rec.empty()) << describe(r);
    EXPECT_EQ(rec.back(), "end 60") << describe(r);
  }
}

// ----- Runs ended from outside: by another run, a signal, the display going away -----------

// A run that goes on until something ends it, recording into rec (through the sanitizer
// build's launcher, if there is one).
Launch endlessRecording(const std::string& rec) {
  Launch l = scripted(900000);
  l.env["QE_RECORD"] = rec;
  if (const char* launcher = std::getenv("GAME_TEST_LAUNCHER")) l.launcher = launcher;
  return l;
}

bool recorded(const std::string& rec, long frame) {
  return readFile(rec).find("\n" + std::to_string(frame) + " step ") != std::string::npos;
}

// The program itself among a run's processes (a launcher's child, when there is one).
pid_t programOf(Game& g) {
  char want[PATH_MAX];
  if (!realpath(gameBinary().c_str(), want)) return -1;
  for (int tries = 0; tries < 2000 && g.running(); ++tries) {
    DIR* d = opendir("/proc");
    while (dirent* e = d ? readdir(d) : nullptr) {
      pid_t pid = static_cast<pid_t>(std::atol(e->d_name));
      char exe[PATH_MAX];
      ssize_t n = pid > 0 ? readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe,
                                     sizeof exe - 1)
                          : -1;
      if (n > 0 && std::string(exe, n) == want && getpgid(pid) == g.pid()) {
        closedir(d);
        return pid;
      }
    }
    if (d) closedir(d);
    usleep(10000);
  }
  return -1;
}

// A recording that was closed as its run ended: its last line is "end N" for the frames it
// holds, and it replays to its end.
void expectWholeRecording(const std::string& rec, long frames) {
  std::string text = readFile(rec);
  std::string last = "end " + std::to_string(frames) + "\n";
  ASSERT_GE(text.size(), last.size()) << text;
  EXPECT_EQ(text.substr(text.size() - last.size()), last) << text.substr(text.size() - 200);
  Launch replay = scripted(5);
  replay.env.erase("QE_EXIT_AFTER");
  replay.env["QE_REPLAY"] = rec;
  Result r = run(replay);
  expectClean(r);
  EXPECT_EQ(r.status, 0) << describe(r);
}

// The frame an end line names: "... after frame N" or "... in frame N".
long frameNamed(const std::string& line) {
  for (const char* word : {"after frame ", "in frame "}) {
    size_t at = line.find(word);
    if (at != std::string::npos) return std::atol(line.c_str() + at + std::strlen(word));
  }
  return -1;
}

// A run told to end before its first frame writes a recording of no frames, and it replays.
TEST(OneRecordingOneRun, ARunEndedBeforeItsFirstFrameRecordsWhatReplays) {
  ScratchTree scratch("no_frames");
  std::string rec = scratch.root + "/session.txt";
  Launch l = scripted(0);
  l.env["QE_RECORD"] = rec;
  Result r = run(l);
  expectClean(r);
  EXPECT_EQ(r.status, 0) << describe(r);
  EXPECT_EQ(readFile(rec), "game-record 2\nend 0\n");
  expectWholeRecording(rec, 0);
}

TEST(OneRecordingOneRun, ASecondRunIsRefusedAndTheFirstRecordingReplaysWhole) {
  ScratchTree scratch("shared_recording");
  std::string rec = scratch.root + "/session.txt";
  Game first(endlessRecording(rec));
  pid_t pid = programOf(first);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(waitFor(first, [&] { return recorded(rec, 5); })) << describe(first.wait());
  Launch second = scripted(5);
  second.env["QE_RECORD"] = rec;
  Result r2 = run(second);
  expectClean(r2);
  EXPECT_EQ(r2.status, 2) << describe(r2);
  expectOneLine(r2, {"QE_RECORD", rec, "another run is recording into it"});
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  Result r1 = first.wait();
  expectClean(r1);
  EXPECT_EQ(r1.status, 128 + SIGTERM) << describe(r1);
  expectOneLine(r1, {"SIGTERM"});
  std::vector<std::string> err = lines(r1.err);
  expectWholeRecording(rec, err.empty() ? -1 : frameNamed(err[0]));
}

struct EndSignal {
  const char* name;
  int signal;
};

const EndSignal kEndSignals[] = {{"SIGHUP", SIGHUP},   {"SIGINT", SIGINT},   {"SIGQUIT", SIGQUIT},
                                 {"SIGPIPE", SIGPIPE}, {"SIGALRM", SIGALRM}, {"SIGUSR1", SIGUSR1},
                                 {"SIGTERM", SIGTERM}};

class EndedBy : public ::testing::TestWithParam<EndSignal> {};

// The signal comes while a snapshot is written (one every frame): the picture being written is
// finished, the recording closed, the snapshots still to come named, and the status says which
// signal (Ctrl+C's 130 among them).
TEST_P(EndedBy, ASignalClosesTheRecordingNamesTheSnapshotsNotTakenAndLeavesNoTemporaryFile) {
  const EndSignal& c = GetParam();
  ScratchTree scratch("signal");
  const std::string& dir = scratch.root;
  ASSERT_EQ(mkdir((dir + "/shots").c_str(), 0755), 0);
  std::string rec = dir + "/session.txt";
  Launch l = endlessRecording(rec);
  std::vector<int> frames;
  for (int f = 1; f <= 400; ++f) frames.push_back(f);
  frames.push_back(800000);
  l.env["QE_SNAPSHOT"] =
      snapshotList(frames, [&](int f) { return dir + "/shots/" + std::to_string(f) + ".png"; });
  Game g(l);
  pid_t pid = programOf(g);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(waitFor(g, [&] { return recorded(rec, 5); })) << describe(g.wait());
  ASSERT_EQ(kill(pid, c.signal), 0);
  Result r = g.wait();
  expectClean(r);
  EXPECT_EQ(r.status, 128 + c.signal) << describe(r);
  expectOneLine(r, {std::string("ended by ") + c.name, "QE_SNAPSHOT: not taken: frame "});
  std::vector<std::string> err = lines(r.err);
  long last = err.empty() ? -1 : frameNamed(err[0]);
  EXPECT_GE(last, 5) << r.err;
  if (!err.empty()) {
    // The first three by name, and how many more (the one far off among them).
    std::string next = std::to_string(last + 1);
    EXPECT_NE(err[0].find("not taken: frame " + next + " (" + dir + "/shots/" + next + ".png)"),
              std::string::npos)
        << err[0];
    EXPECT_NE(err[0].find(" and " + std::to_string(401 - last - 3) + " more"), std::string::npos)
        << err[0];
  }
  expectWholeRecording(rec, last);
  std::string listing = dir + "/listing";
  std::string list = "ls -A " + kit::shellWord(dir + "/shots") + " > " + kit::shellWord(listing);
  ASSERT_EQ(std::system(list.c_str()), 0);
  std::vector<std::string> names = lines(readFile(listing));
  EXPECT_EQ(names.size(), static_cast<size_t>(last)) << readFile(listing);
  for (const std::string& name : names) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBy, ::testing::ValuesIn(kEndSignals),
                         [](const ::testing::TestParamInfo<EndSignal>& info) {
                           return std::string(info.param.name);
                         });

// Xlib ends the process when the display's connection breaks: the recording is closed first,
// and the one line says what happened.
TEST(DisplayGoneAway, TheRecordingIsClosedAndTheLineSaysSo) {
  kit::PrivateDisplay display("640x480x24");
  ASSERT_FALSE(display.name().empty()) << "no display of the test's own (is Xvfb installed?)";
  ScratchTree scratch("display_gone");
  std::string rec = scratch.root + "/session.txt";
  Launch l = endlessRecording(rec);
  l.env["DISPLAY"] = display.name();
  Game g(l);
  ASSERT_TRUE(waitFor(g, [&] { return recorded(rec, 5); })) << describe(g.wait());
  display.stop();
  Result r = g.wait();
  expectClean(r);
  EXPECT_EQ(r.status, 1) << describe(r);
  expectOneLine(r, {"lost the connection to the display " + display.name()});
  std::vector<std::string> err = lines(r.err);
  expectWholeRecording(rec, err.empty() ? -1 : frameNamed(err[0]));
}

}  // namespace
