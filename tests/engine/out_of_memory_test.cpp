// Memory that runs out inside the engine, wherever it does: in a frame, while the game loads,
// or where no exception may pass. The run ends with one line that says so and status 2, and
// its recording is closed with its closing line, so it replays. The engine's own containers
// take their memory from operator new, which this program replaces with one that fails when
// told to (the engine's allocator, qeMemFailAt, fails only the game's objects).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "kit/files.h"
#include "qe.h"

namespace {
std::atomic<long> failIn{0};  // 0: never; n: the nth allocation from now throws
}  // namespace

// Every form, so that no block is made by one allocator and freed by another (the sanitizer
// build checks that).
void* operator new(std::size_t size) {
  if (failIn.load() > 0 && failIn.fetch_sub(1) == 1) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

enum class Where { InAFrame, WhileLoading, WhereNoExceptionMayPass };
Where where = Where::InAFrame;
int frames = 0;

// Engine code that allocates: a console line.
void engineAllocates() {
  failIn = 1;
  qePrintf("a line for the console\n");
  failIn = 0;
}

void cannotThrow() noexcept { engineAllocates(); }

int frame() {
  if (++frames == 3) where == Where::InAFrame ? engineAllocates() : cannotThrow();
  return 0;
}

std::string cleanedUp;  // a file the game makes once the loop has returned to it

int gameMain(int, char**) {
  if (where == Where::WhileLoading) engineAllocates();
  qeObjAddFnc(frame);
  qeForever();
  kit::writeFile(cleanedUp, std::string("the game cleaned up\n"));
  return 0;
}

struct Case {
  const char* name;
  Where where;
  const char* says;  // the one line
  long recorded;     // frames in the recording
  bool loopReturns;  // the game's main goes on after the loop, as after a quit
};

const Case kCases[] = {
    {"InAFrame", Where::InAFrame, "game: out of memory in frame 3", 3, true},
    {"WhileLoading", Where::WhileLoading, "game: out of memory after frame 0", 0, false},
    {"WhereNoExceptionMayPass", Where::WhereNoExceptionMayPass, "game: out of memory in frame 3",
     3, false},
};

class OutOfMemory : public ::testing::TestWithParam<Case> {};

TEST_P(OutOfMemory, EndsTheRunWithOneLineStatusTwoAndAClosedRecording) {
  const Case& c = GetParam();
  kit::ScratchTree tree("oom");
  std::string rec = tree.root + "/session.txt";
  cleanedUp = tree.root + "/cleaned-up.txt";
  auto runGame = [&] {
    setenv("QE_RECORD", rec.c_str(), 1);
    setenv("QE_FIXED_STEP", "0.0166667", 1);
    setenv("QE_EXIT_AFTER", "10", 1);
    where = c.where;
    char name[] = "game";
    char* argv[] = {name, nullptr};
    std::exit(qeEntryPoint(1, argv, gameMain, 0));
  };
  EXPECT_EXIT(runGame(), ::testing::ExitedWithCode(2), std::string("^") + c.says + "\n$");
  std::string text = kit::readFile(rec), last = "end " + std::to_string(c.recorded) + "\n";
  ASSERT_GE(text.size(), last.size()) << text;
  EXPECT_EQ(text.substr(text.size() - last.size()), last) << text;
  EXPECT_EQ(text.rfind("game-record 2\n", 0), 0u) << text;
  EXPECT_EQ(kit::exists(cleanedUp), c.loopReturns);
}

INSTANTIATE_TEST_SUITE_P(Engine, OutOfMemory, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
