/*
 * Checks how a file name is resolved to a path and how open files are counted. The fixture writes
 * a small file beside the test program and moves the working folder to /, so the bare name
 * resolves only through the fallback to the program's folder. The teardown goes back to the old
 * folder and deletes the file.
 */
#include <gtest/gtest.h>
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "files.h"
#include "kit/files.h"
#include "qe.h"

namespace {

// The test program lives in the build tree: a file beside it is found from another folder.
struct FilesTest : ::testing::Test {
  std::string base, besideName, besidePath, oldCwd;
  void SetUp() override {
    besideName = "files_test_" + std::to_string(getpid()) + ".txt";  // parallel runs
    char* b = SDL_GetBasePath();
    ASSERT_NE(b, nullptr);
    base = b;
    // SDL allocates the base path for the caller, so it is copied before being freed.
    SDL_free(b);
    besidePath = base + besideName;
    FILE* f = kit::openFile(besidePath, "w");
    ASSERT_NE(f, nullptr);
    std::fputs("beside", f);
    std::fclose(f);
    oldCwd = kit::currentDir();
    ASSERT_FALSE(oldCwd.empty());
    ASSERT_EQ(kit::changeDir("/"), 0);
  }
  void TearDown() override {
    EXPECT_EQ(kit::changeDir(oldCwd), 0);
    kit::removeFile(besidePath);
  }
};

TEST_F(FilesTest, RelativePathFallsBackToTheProgramFolder) {
  char out[4096];
  ASSERT_EQ(qeFileResolve(besideName.c_str(), out, sizeof out), 0);
  EXPECT_EQ(std::string(out), besidePath);
}

TEST_F(FilesTest, WorkingFolderComesFirst) {
  // From / the relative name "tmp" exists in the working folder, whatever sits beside us.
  char out[4096];
  ASSERT_EQ(qeFileResolve("tmp", out, sizeof out), 0);
  EXPECT_EQ(std::string(out), "/tmp");
}

TEST_F(FilesTest, AbsoluteMissingAndTooLongAreRefused) {
  char out[4096], tiny[4];
  ASSERT_EQ(qeFileResolve(besidePath.c_str(), out, sizeof out), 0);
  EXPECT_EQ(std::string(out), besidePath);
  EXPECT_LT(qeFileResolve("no/such/file.wav", out, sizeof out), 0);
  EXPECT_LT(qeFileResolve("/no/such/file.wav", out, sizeof out), 0);
  EXPECT_LT(qeFileResolve("", out, sizeof out), 0);
  EXPECT_LT(qeFileResolve(nullptr, out, sizeof out), 0);
  // This file exists, so only the four-byte buffer can make the call fail.
  EXPECT_LT(qeFileResolve(besideName.c_str(), tiny, sizeof tiny), 0);
}

TEST_F(FilesTest, OpenFilesAreCountedUntilClosed) {
  // Counts are compared with this starting value, so files already open do not matter.
  int before = qei::openFileCount();
  FILE* f = qei::fileOpen(besideName.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char text[16] = {};
  // "beside" is 6 bytes; reading at most 15 into the zeroed 16 keeps a terminator for the string
  // comparison.
  EXPECT_EQ(std::fread(text, 1, sizeof text - 1, f), 6u);
  EXPECT_STREQ(text, "beside");
  EXPECT_EQ(qei::openFileCount(), before + 1);
  EXPECT_LT(qefnCheckForCleanExit(), 0);
  qei::fileClose(f);
  EXPECT_EQ(qei::openFileCount(), before);
  // A failed open must not raise the count, nor closing null lower it.
  EXPECT_EQ(qei::fileOpen("no/such/file", "rb"), nullptr);
  EXPECT_EQ(qei::openFileCount(), before);
  qei::fileClose(nullptr);
  EXPECT_EQ(qei::openFileCount(), before);
}

}  // namespace
