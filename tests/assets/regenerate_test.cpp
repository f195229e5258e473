// The committed assets are exactly what the generator writes, and it reports what it cannot do.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/asset_files.h"

namespace fs = std::filesystem;

namespace {

// The generator is run as a separate program out of the build folder, so the tests judge only its
// exit status and the files it leaves behind.
std::string generator() { return kit::binaryDir() + "/assetgen"; }

// The exit status of the generator run with args (each one word of the command), its messages
// discarded.
int runGenerator(const std::vector<std::string>& args) {
  // std::system hands the line to a shell, so every word is quoted: the fixture's folder name
  // holds a space and a quote that would otherwise split or break the command.
  std::string cmd = kit::shellWord(generator());
  for (const std::string& a : args) cmd += " " + kit::shellWord(a);
  const int status = std::system((cmd + " 2>/dev/null").c_str());
  // A generator that ends with exit code 2 gives 2; a command that did not exit normally gives -1,
  // which cannot pass for success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Regenerated : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(kit::sourceDir().empty()) << "GAME_SOURCE_DIR is not set";
    ASSERT_TRUE(fs::exists(generator())) << generator();
    // A folder name such as a player's: a space, a quote and a letter outside ASCII.
    const std::string scratch = kit::scratchDir("assetgen");
    ASSERT_FALSE(scratch.empty());
    // The two escapes are the UTF-8 bytes of one letter; the quote after them is no hex digit, so
    // the second escape ends there.
    dir_ = scratch + "/Zo\xc3\xab's assets";
    ASSERT_TRUE(fs::create_directory(dir_));
  }
  void TearDown() override {
    // TearDown runs even when SetUp stopped early, and dir_ is then still empty. Removing the
    // parent takes the whole scratch folder.
    if (!dir_.empty()) fs::remove_all(fs::path(dir_).parent_path());
  }
  std::string dir_;
};

// Offset of the first byte that differs, or -1 when equal.
long firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return static_cast<long>(i);
  }
  // When one file is the start of the other, the difference lies at the shorter length: sizes 10
  // and 12 give 10.
  return a.size() == b.size() ? -1 : static_cast<long>(n);
}

TEST_F(Regenerated, EveryFileMatchesTheCommittedOneByteForByte) {
  ASSERT_EQ(runGenerator({dir_}), 0);
  std::vector<std::string> written;
  for (const char* sub : {"img", "snd", "icon"}) {
    for (const auto& e : fs::directory_iterator(dir_ + "/" + sub)) written.push_back(std::string(sub) + "/" + e.path().filename().string());
  }
  // The comparisons below look only at listed names, so this count is what catches an extra file.
  EXPECT_EQ(written.size(), assets::kImageFiles.size() + assets::kSoundFiles.size() + assets::kIconFiles.size())
      << "unexpected files written";

  // A failed ASSERT leaves only the lambda, so the remaining files are still compared.
  auto compare = [&](const std::string& sub, const std::string& file) {
    const auto fresh = kit::readBytes(dir_ + "/" + sub + "/" + file);
    const auto committed = kit::readBytes(kit::sourceDir() + "/assets/" + sub + "/" + file);
    ASSERT_FALSE(fresh.empty()) << sub << "/" << file << " was not written";
    EXPECT_EQ(firstDifference(fresh, committed), -1)
        << sub << "/" << file << " differs from the committed file (sizes " << fresh.size() << " and "
        << committed.size() << "); regenerate assets/ with the generator";
  };
  for (const auto& f : assets::kImageFiles) compare("img", f);
  for (const auto& f : assets::kSoundFiles) compare("snd", f);
  for (const auto& f : assets::kIconFiles) compare("icon", f);
}

TEST_F(Regenerated, FailuresEndWithANonZeroStatus) {
  // Nothing can be created below a plain file, whatever the user's permissions.
  const std::string blocker = dir_ + "/plain-file";
  { std::ofstream(blocker) << "x"; }
  struct Case {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"no output folder", {}},
      {"unknown option", {dir_ + "/out", "--frobnicate"}},
      {"output folder below a plain file", {blocker + "/out"}},
      {"preview path that cannot be written", {dir_ + "/out", "--preview", blocker + "/sheet.png"}},
  };
  for (const Case& c : cases) EXPECT_NE(runGenerator(c.args), 0) << c.what;
}

}  // namespace
