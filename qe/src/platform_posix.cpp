// What Linux and a web page share of the platform contract (platform.h): a POSIX clock, folders,
// files and settings. Built beside platform_linux.cpp or platform_web.cpp.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files.h"
#include "platform.h"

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

namespace {

const char* notRegular(mode_t mode) {
  if (S_ISFIFO(mode)) return "is a FIFO";
  if (S_ISDIR(mode)) return "is a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
  if (S_ISSOCK(mode)) return "is a socket";
  return "is not a regular file";
}

FileIdentity identityOf(const struct stat& st) {
  FileIdentity id;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.index = static_cast<uint64_t>(st.st_ino);
  id.known = true;
  return id;
}

}  // namespace

FILE* platformOpenRegular(const char* path, bool write, uint64_t* size, FileIdentity* id,
                          std::string& why) {
  // Non-blocking, so that a FIFO's open returns at once (a FIFO to write with no reader
  // fails with ENXIO); regular files ignore the flag.
  int flags = (write ? O_WRONLY | O_CREAT : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = open(path, flags, 0666);
  struct stat st;
  if (fd < 0) {
    int err = errno;
    why = (err == ENXIO || err == EISDIR) && stat(path, &st) == 0 ? notRegular(st.st_mode)
                                                                   : std::strerror(err);
    return nullptr;
  }
  if (fstat(fd, &st) != 0) {
    why = std::strerror(errno);
    close(fd);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    why = notRegular(st.st_mode);
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* f = fdopen(fd, write ? "w" : "r");
  if (!f) {
    why = std::strerror(errno);
    close(fd);
    return nullptr;
  }
  if (size) *size = static_cast<uint64_t>(st.st_size);
  if (id) *id = identityOf(st);
  return f;
}

// An advisory lock, which every run of ours takes before it writes: a lock held elsewhere is
// another run recording into the same file.
bool platformLockExclusive(FILE* f, std::string& why) {
  if (flock(fileno(f), LOCK_EX | LOCK_NB) == 0) return true;
  why = errno == EWOULDBLOCK ? "another run is recording into it" : std::strerror(errno);
  return false;
}

bool platformTruncate(FILE* f) { return std::fflush(f) == 0 && ftruncate(fileno(f), 0) == 0; }

// Made by open, not mkstemp, so that the new file has the mode any new file gets (mkstemp's is
// private, and a page's runtime has no umask to widen it by).
FILE* platformCreateNew(const std::string& path, bool& taken, std::string& why) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  taken = fd < 0 && errno == EEXIST;
  if (fd < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  FILE* f = fdopen(fd, "w");
  if (!f) {
    why = std::strerror(errno);
    close(fd);
    unlink(path.c_str());
  }
  return f;
}

bool platformReplace(const std::string& from, const std::string& to, std::string& why) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  why = std::strerror(errno);
  return false;
}

void platformRemove(const std::string& path) { unlink(path.c_str()); }

FileIdentity platformFileIdentity(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? identityOf(st) : FileIdentity();
}

std::string platformWhyNotThere(const char* path) {
  struct stat st;
  if (lstat(path, &st) != 0 || stat(path, &st) == 0) return std::string();
  if (errno == ENOENT) return "is a link to nothing";
  return std::string("cannot be followed: ") + std::strerror(errno);
}

int platformFileKind(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) return 0;
  return S_ISREG(st.st_mode) ? 1 : 2;
}

// On a page, the page copies its settings into the environment before the program starts.
const char* platformEnv(const char* name) { return std::getenv(name); }

void platformTextOut(const std::string& text, bool error) {
  FILE* to = error ? stderr : stdout;
  std::fwrite(text.data(), 1, text.size(), to);
  std::fflush(to);
}

}  // namespace qei
