// An installed program finds its data in <program folder>/../share/game/.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "kit/files.h"
#include "qe.h"

namespace {

// SDL hands over an allocated string that ends in a path separator, so callers append to the
// result directly. A null from SDL becomes an empty string.
std::string programFolder() {
  char* base = SDL_GetBasePath();
  std::string folder = base ? base : "";
  SDL_free(base);
  return folder;
}

// A file of this process's own under the data folder beside the test program, removed after.
class SharedData : public ::testing::Test {
 protected:
  std::string share, dir, file, name;
  void SetUp() override {
    share = programFolder() + "../share/game/";
    // The process id keeps test processes running side by side from deleting each other's probe
    // file.
    name = "files_share_" + std::to_string(getpid());
    dir = share + name;
    file = dir + "/probe.txt";
    std::string cmd = "mkdir -p " + kit::shellWord(dir);
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  void TearDown() override {
    // The file goes first because rmdir removes only an empty folder.
    std::remove(file.c_str());
    rmdir(dir.c_str());  // the data folder itself stays: tests in parallel share it
  }
  // A refusal comes back as an empty string, so a test can compare found and refused paths alike.
  std::string resolve(const std::string& path) {
    char out[4096];
    return qeFileResolve(path.c_str(), out, sizeof out) == 0 ? std::string(out) : "";
  }
};

TEST_F(SharedData, LeadingParentAndCurrentPartsAreDroppedInTheDataFolder) {
  // Each prefix must give the same text: "../../" plus the name resolves to share plus the name,
  // with the prefix gone.
  for (const char* prefix : {"", "../", "../../", "./", "./../", "..//"}) {
    std::string found = resolve(std::string(prefix) + name + "/probe.txt");
    EXPECT_EQ(found, share + name + "/probe.txt") << "'" << prefix << "'";
  }
}

TEST_F(SharedData, OnlyFilesInsideTheDataFolderAreFound) {
  struct {
    std::string path;
    const char* why;
  } cases[] = {
      {"../" + name + "/missing.txt", "a file that is not there"},
      {"x/../" + name + "/probe.txt", "a parent part inside the path is not dropped"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve(c.path), "") << c.why;
}

TEST_F(SharedData, TheWorkingFolderStillComesFirst) {
  // SetUp has already put the same relative name in the data folder, so both places can answer and
  // the result shows which one wins.
  std::string here = kit::tempDir() + name + "_cwd";
  std::string cmd = "mkdir -p " + kit::shellWord(here + "/" + name);
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string local = here + "/" + name + "/probe.txt";
  FILE* f = std::fopen(local.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(here.c_str()), 0);
  std::string found = resolve(name + "/probe.txt");
  // The old working folder is restored before the clean-up and the final check, so a wrong result
  // cannot leave later tests in the temporary folder.
  ASSERT_EQ(chdir(cwd), 0);
  std::remove(local.c_str());
  rmdir((here + "/" + name).c_str());
  rmdir(here.c_str());
  EXPECT_EQ(found, local);
}

}  // namespace
