// What Linux and a web page share of the platform contract (internal.h): a POSIX clock, folders,
// files and settings. Built beside platform_linux.cpp or platform_web.cpp.
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "internal.h"

namespace qei {

int64_t platformNowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::string platformWorkingFolder() {
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return std::string();
  std::string folder(cwd);
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool platformAbsolutePath(const char* path) { return path && path[0] == '/'; }

bool platformFileExists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

FILE* platformFileOpen(const char* path, const char* mode) { return std::fopen(path, mode); }

// On a page, the page copies its settings into the environment before the program starts.
const char* platformEnv(const char* name) { return std::getenv(name); }

}  // namespace qei
