// The programs the GLES3 room compiles are kept in the user's cache folder
// ($XDG_CACHE_HOME/stone-drift/), and the next start takes them back without writing them again;
// a cache folder that cannot be made costs nothing but the keeping, and the pictures are the
// same either way. GL1 compiles no programs of its own and keeps nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "kit/files.h"
#include "kit/game_run.h"

namespace {

using namespace kit;

// The kept files by name, with the inode each has (a file written again is a new one).
std::map<std::string, std::pair<std::string, ino_t>> keptFiles(const std::string& folder) {
  std::map<std::string, std::pair<std::string, ino_t>> out;
  std::string list = folder + "/list.txt";
  std::string cmd = "ls " + shellWord(folder + "/stone-drift") + " > " + shellWord(list) + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return out;
  for (const std::string& name : lines(readFile(list))) {
    std::string path = folder + "/stone-drift/" + name;
    struct stat st;
    if (!name.empty() && stat(path.c_str(), &st) == 0) out[name] = {readFile(path), st.st_ino};
  }
  return out;
}

Result titleRun(const std::string& cacheHome, const std::string& png) {
  Launch l = scripted(2);
  l.env["XDG_CACHE_HOME"] = cacheHome;
  l.env["QE_SNAPSHOT"] = "1:" + png;
  return Game(l).wait();
}

TEST(ProgramStore, KeptOnceAndTakenBackAtTheNextStartWithTheSamePicture) {
  ScratchTree scratch("programs");
  ASSERT_FALSE(scratch.root.empty());
  const std::string cache = scratch.root + "/cache", first = scratch.root + "/first.png",
                    second = scratch.root + "/second.png";
  Result r = titleRun(cache, first);
  ASSERT_EQ(r.status, 0) << r.err;
  auto kept = keptFiles(cache);
#if defined(QE_GRAPHICS_GLES3)
  ASSERT_EQ(kept.size(), 3u) << "one file for each of the room's three programs";
  for (const auto& [name, file] : kept) EXPECT_GT(file.first.size(), 25u) << name;
#else
  EXPECT_TRUE(kept.empty());
#endif
  r = titleRun(cache, second);
  ASSERT_EQ(r.status, 0) << r.err;
  // Compared whole, not printed: the driver's bytes are no text.
  EXPECT_TRUE(keptFiles(cache) == kept) << "taken back as they were, none written again";
  EXPECT_EQ(readFile(second), readFile(first));
}

TEST(ProgramStore, ACacheFolderThatCannotBeMadeCostsNothingButTheKeeping) {
  ScratchTree scratch("programs");
  ASSERT_FALSE(scratch.root.empty());
  const std::string kept = scratch.root + "/kept.png", none = scratch.root + "/none.png";
  Result r = titleRun(scratch.root + "/cache", kept);
  ASSERT_EQ(r.status, 0) << r.err;
  // A file where the folder would go: no folder can be made under it.
  ASSERT_TRUE(writeFile(scratch.root + "/file", "not a folder"));
  r = titleRun(scratch.root + "/file", none);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("game:"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(none), readFile(kept));
}

}  // namespace
