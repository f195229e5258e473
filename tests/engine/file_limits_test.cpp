// Files that never end and writes that fail: every file the engine reads for a setting or an
// asset is a regular file read up to its cap, never waited for; every file it writes whole
// appears whole or not at all.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/resource.h>
#endif

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "files.h"
#include "kit/files.h"
#include "qe.h"

namespace {

using kit::ScratchTree;

std::string read(const std::string& path, size_t cap, std::string* bytes = nullptr,
                 qei::FileBytes::From from = qei::FileBytes::Library) {
  qei::FileBytes file(from);
  std::string why = qei::fileRead(path.c_str(), cap, file);
  if (bytes) bytes->assign(file.data() ? file.data() : "", file.size());
  EXPECT_EQ(why.empty(), file.data() != nullptr) << path;
  return why;
}

TEST(FileLimits, AFileIsReadWholeUpToItsCapAndNoFurther) {
  ScratchTree tree("limits");
  std::string small = tree.root + "/small.txt", exact = tree.root + "/exact.txt",
              over = tree.root + "/over.txt", empty = tree.root + "/empty.txt";
  ASSERT_TRUE(kit::writeFile(small, std::string("1 down 21\n")));
  ASSERT_TRUE(kit::writeFile(exact, std::string(4096, 'x')));
  ASSERT_TRUE(kit::writeFile(over, std::string(4097, 'x')));
  ASSERT_TRUE(kit::writeFile(empty, std::string()));
  std::string bytes;
  EXPECT_EQ(read(small, 4096, &bytes), "");
  EXPECT_EQ(bytes, "1 down 21\n");
  EXPECT_EQ(read(exact, 4096, &bytes), "");
  EXPECT_EQ(bytes.size(), 4096u);
  EXPECT_EQ(read(over, 4096), "is larger than 4096 bytes");
  EXPECT_EQ(read(over, 2u << 20, &bytes), "");
  EXPECT_EQ(read(empty, 4096, &bytes), "");
  EXPECT_EQ(bytes, "");
  EXPECT_NE(read(tree.root + "/missing.txt", 4096), "");
  EXPECT_EQ(read(tree.root, 4096), "is a folder");
  // A file far past the cap is refused by the size it states, before any of it is read.
  std::string huge = tree.root + "/huge.txt";
  FILE* f = std::fopen(huge.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fseek(f, (qei::kSettingFileCap) + 1, SEEK_SET), 0);
  std::fputc('x', f);
  std::fclose(f);
  EXPECT_EQ(read(huge, qei::kSettingFileCap), "is larger than 64 MB");
#ifdef __linux__
  // A file longer than the size it states (/proc's state none, as a file growing while it is
  // read states too little): read to its end, and refused once past the cap.
  std::string status;
  EXPECT_EQ(read("/proc/self/status", 1u << 20, &status), "");
  EXPECT_EQ(status.rfind("Name:", 0), 0u) << status.substr(0, 40);
  EXPECT_GT(status.size(), 200u);
  EXPECT_EQ(read("/proc/self/status", 64), "is larger than 64 bytes");
#endif
  EXPECT_EQ(qei::openFileCount(), 0);
}

// The buffer of a setting's file comes from the engine's allocator, whose failures a test can
// call up: the read says so, and nothing stays allocated.
TEST(FileLimits, RunningOutOfMemoryIsAReasonNotAnAbort) {
  std::string path = kit::writeScratchFile("oom.txt", kit::Bytes(5000, 'a'));
  size_t live = qeMemLiveCount();
  qeMemFailAt(1);
  EXPECT_EQ(read(path, 1u << 20, nullptr, qei::FileBytes::Engine), "out of memory");
  qeMemFailAt(0);
  EXPECT_EQ(qeMemLiveCount(), live);
  std::string bytes;
  EXPECT_EQ(read(path, 1u << 20, &bytes, qei::FileBytes::Engine), "");
  EXPECT_EQ(bytes.size(), 5000u);
  EXPECT_EQ(qeMemLiveCount(), live);
}

std::vector<std::string> namesIn(const std::string& folder);

TEST(FileLimits, AFileWrittenWholeReplacesTheOldOneOnlyWhenComplete) {
  ScratchTree tree("whole");
  std::string target = tree.root + "/shot.png";
  EXPECT_EQ(qei::fileWriteWhole(target, "first", 5), "");
  EXPECT_EQ(kit::readFile(target), "first");
  EXPECT_EQ(qei::fileWriteWhole(target, "second!", 7), "");
  EXPECT_EQ(kit::readFile(target), "second!");
  EXPECT_EQ(qei::fileWriteWhole(target, "", 0), "");
  EXPECT_EQ(kit::readFile(target), "");
#ifdef __linux__
  // A write that fails part way (here past the process's file size limit, as on a full disk):
  // the old file stays whole until the new one is, and nothing is left beside it.
  ASSERT_EQ(qei::fileWriteWhole(target, "first", 5), "");
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  rlimit small = limit;
  small.rlim_cur = 3;
  auto signal = std::signal(SIGXFSZ, SIG_IGN);  // a write past it fails instead of ending us
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string why = qei::fileWriteWhole(target, "second!", 7);
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, signal);
  EXPECT_EQ(why, "File too large");
  EXPECT_EQ(kit::readFile(target), "first");
#endif
  // Nowhere to write: nothing made, nothing left behind.
  EXPECT_NE(qei::fileWriteWhole(tree.root + "/no-folder/shot.png", "x", 1), "");
  EXPECT_EQ(qei::fileWriteWhole(tree.root, "x", 1), "is not a regular file");
  EXPECT_EQ(namesIn(tree.root), std::vector<std::string>{"shot.png"});
}

TEST(FileLimits, ARecordingIsNeverOpenedOverTheFileItMustKeep) {
  ScratchTree tree("keep");
  std::string source = tree.root + "/session.txt", other = tree.root + "/other.txt";
  ASSERT_TRUE(kit::writeFile(source, std::string("game-record 2\n1 step 0\nend 1\n")));
  qei::FileIdentity kept = qei::fileIdentity(source.c_str());
  ASSERT_TRUE(kept.known);
  std::string why;
  EXPECT_EQ(qei::fileOpenToWrite(source, &kept, why), nullptr);
  EXPECT_EQ(why, "is the file being replayed");
  EXPECT_EQ(kit::readFile(source), "game-record 2\n1 step 0\nend 1\n") << "the source was cut";
  // Any other file is written from its start; a new one is made.
  ASSERT_TRUE(kit::writeFile(other, std::string("old and longer")));
  for (const std::string& path : {other, tree.root + "/new.txt"}) {
    FILE* f = qei::fileOpenToWrite(path, &kept, why);
    ASSERT_NE(f, nullptr) << why;
    std::fputs("new", f);
    std::fclose(f);
    EXPECT_EQ(kit::readFile(path), "new");
  }
  EXPECT_FALSE(qei::fileIdentity((tree.root + "/none").c_str()).known);
  EXPECT_FALSE(qei::fileIdentity((tree.root + "/none").c_str()) == qei::FileIdentity());
}

// One writer at a time: a file open to write is locked until it is closed, and a second opening
// (another run's, here the same process's through a new handle) is refused before it changes a
// byte; a file of another kind is never written over.
TEST(FileLimits, AFileOpenToWriteIsLockedAndOnlyAFileOfItsKindIsWrittenOver) {
  ScratchTree tree("lock");
  std::string path = tree.root + "/session.txt", notes = tree.root + "/notes.txt";
  std::string why;
  FILE* first = qei::fileOpenToWrite(path, nullptr, why, "game-record ");
  ASSERT_NE(first, nullptr) << why;
  std::fputs("game-record 2\n1 step 0\n", first);
  std::fflush(first);
  EXPECT_EQ(qei::fileOpenToWrite(path, nullptr, why, "game-record "), nullptr);
  EXPECT_EQ(why, "another run is recording into it");
  EXPECT_EQ(kit::readFile(path), "game-record 2\n1 step 0\n") << "the first writer's file was cut";
  std::fclose(first);
  FILE* again = qei::fileOpenToWrite(path, nullptr, why, "game-record ");
  ASSERT_NE(again, nullptr) << "closed, the file is free: " << why;
  std::fclose(again);
  ASSERT_TRUE(kit::writeFile(notes, std::string("my notes\n")));
  EXPECT_EQ(qei::fileOpenToWrite(notes, nullptr, why, "game-record "), nullptr);
  EXPECT_NE(why.find("holds something else (it begins 'my notes"), std::string::npos) << why;
  EXPECT_EQ(kit::readFile(notes), "my notes\n");
}

#ifndef _WIN32
// What a POSIX system has besides files: FIFOs (whose open would wait for the other end),
// devices that never end, links. Each is refused at once, by what it is.
TEST(FileLimits, FifosDevicesAndFoldersAreRefusedWithoutWaiting) {
  ScratchTree tree("fifo");
  std::string fifo = tree.root + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(read(fifo, 4096), "is a FIFO");
  EXPECT_EQ(read("/dev/zero", qei::kSettingFileCap), "is a device");
  EXPECT_EQ(read("/dev/null", 4096), "is a device");
  std::string why;
  EXPECT_EQ(qei::fileOpenToWrite(fifo, nullptr, why), nullptr);
  EXPECT_EQ(why, "is a FIFO");
  EXPECT_EQ(qei::fileOpenToWrite("/dev/full", nullptr, why), nullptr);
  EXPECT_EQ(why, "is a device");
  EXPECT_EQ(qei::fileOpenToWrite(tree.root, nullptr, why), nullptr);
  EXPECT_EQ(why, "is a folder");
  // A FIFO with a reader at the other end opens, and is still no file to record to.
  FILE* reader = std::fopen(fifo.c_str(), "r+");  // read and write: opens without waiting
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(qei::fileOpenToWrite(fifo, nullptr, why), nullptr);
  EXPECT_EQ(why, "is a FIFO");
  std::fclose(reader);
  // A picture written whole is never renamed over a device, even through a link.
  std::string link = tree.root + "/full.png";
  ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
  EXPECT_EQ(qei::fileWriteWhole(link, "x", 1), "is not a regular file");
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // What is written whole is an ordinary new file, readable as any other (a page's runtime
  // once made it unreadable: the temporary file's private mode was kept).
  std::string shot = tree.root + "/shot.png";
  ASSERT_EQ(qei::fileWriteWhole(shot, "png", 3), "");
  mode_t mask = umask(0);
  umask(mask);
  ASSERT_EQ(stat(shot.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  // A file the kernel states as empty still reads whole.
  std::string bytes;
  EXPECT_EQ(read("/proc/self/status", 1u << 20, &bytes), "");
  EXPECT_NE(bytes.find("Pid:"), std::string::npos);
}

TEST(FileLimits, TheFileToKeepIsKnownThroughAnyPathOrLink) {
  ScratchTree tree("links");
  std::string source = tree.root + "/session.txt";
  ASSERT_TRUE(kit::writeFile(source, std::string("game-record 2\n1 step 0\nend 1\n")));
  qei::FileIdentity kept = qei::fileIdentity(source.c_str());
  std::string soft = tree.root + "/soft.txt", hard = tree.root + "/hard.txt";
  ASSERT_EQ(symlink(source.c_str(), soft.c_str()), 0);
  ASSERT_EQ(link(source.c_str(), hard.c_str()), 0);
  ASSERT_EQ(mkdir((tree.root + "/sub").c_str(), 0755), 0);
  for (const std::string& path : {soft, hard, tree.root + "/sub/../session.txt"}) {
    std::string why;
    EXPECT_EQ(qei::fileOpenToWrite(path, &kept, why), nullptr) << path;
    EXPECT_EQ(qei::fileIdentity(path.c_str()), kept) << path;
  }
  EXPECT_EQ(kit::readFile(source), "game-record 2\n1 step 0\nend 1\n");
}
#endif

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  return names;
}

}  // namespace
