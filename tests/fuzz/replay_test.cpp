// Every seed and every kept find of the fuzzers, through the same engine paths: the valid seeds
// must load, the broken ones must be refused, and no input may break the engine's promises
// (crashes and sanitizer reports fail the program itself).
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz_paths.h"
#include "kit/files.h"

// The largest single request made of malloc, seen by putting this malloc in front of the C
// library's for the whole process (the loaders included). The sanitizer builds have their own
// allocator in that place, and the fuzzers' allocation limit plays this part there.
#if !defined(__SANITIZE_ADDRESS__)
extern "C" void* __libc_malloc(size_t size);
namespace {
std::atomic<size_t> largestRequest{0};
}
extern "C" void* malloc(size_t size) {
  size_t seen = largestRequest.load(std::memory_order_relaxed);
  while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {
  }
  return __libc_malloc(size);
}
constexpr bool kWatchRequests = true;
#else
namespace {
std::atomic<size_t> largestRequest{0};
}
constexpr bool kWatchRequests = false;
#endif

namespace {

// No asset of ours comes near this; a small file that asks for more is trusting its header.
constexpr size_t kLargestSaneRequest = 256u << 20;

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') names.push_back(folder + "/" + e->d_name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

struct Kind {
  const char* name;
  const char* folder;  // the corpus's, shared by the targets of one kind of file
  FuzzPath path;
};

void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }

class FuzzReplay : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override { ASSERT_EQ(fuzzEngineStart(), 0) << "no engine (no display?)"; }

  void replay(const std::string& folder, bool seeds) {
    const char* root = std::getenv("GAME_FUZZ_DIR");
    ASSERT_NE(root, nullptr) << "GAME_FUZZ_DIR not set";
    std::vector<std::string> files = filesIn(std::string(root) + "/" + folder);
    if (seeds) {
      ASSERT_FALSE(files.empty()) << "no seeds in " << folder;
    }
    for (const std::string& file : files) {
      SCOPED_TRACE(file);
      std::vector<uint8_t> bytes = kit::readBytes(file);
      std::string broken;
      largestRequest = 0;
      int rc = GetParam().path(bytes.data(), bytes.size(), &broken);
      EXPECT_EQ(broken, "");
      if (kWatchRequests) {
        EXPECT_LE(largestRequest.load(), kLargestSaneRequest)
            << "a file of " << bytes.size() << " bytes made the loader ask for that much";
      }
      std::string name = baseName(file);
      // Seeds say what they are: "valid-" must load, "bad-" must be refused, and "cut-" (short
      // but readable as far as it goes) may go either way.
      if (seeds && name.rfind("valid-", 0) == 0) {
        EXPECT_GE(rc, 0) << "a valid seed was refused";
      }
      if (seeds && name.rfind("bad-", 0) == 0) {
        EXPECT_LT(rc, 0) << "a broken seed was taken";
      }
    }
  }
};

TEST_P(FuzzReplay, SeedsLoadOrAreRefusedAsNamed) {
  replay(std::string("corpus/") + GetParam().folder, true);
}

TEST_P(FuzzReplay, KeptFindsAreHandled) {
  replay(std::string("regression/") + GetParam().folder, false);
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzReplay,
                         ::testing::Values(Kind{"tga", "tga", fuzzImage},
                                           Kind{"wav", "wav", fuzzSound},
                                           Kind{"wav_check", "wav", fuzzSoundWithoutMixer},
                                           Kind{"input", "input", fuzzInputScript},
                                           Kind{"replay", "replay", fuzzRecording},
                                           Kind{"settings", "settings", fuzzSettings}),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
