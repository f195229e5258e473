// The engine's own file calls (files.cpp): opening through the asset search path, counted for
// the exit check; reading a whole file with a cap; writing a whole file so no reader sees part
// of it; and which file a path names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace qei {

// Which file a path names, whatever the path or link: device and inode (Windows: volume and
// file index). Equal only when both are known.
struct FileIdentity {
  uint64_t device = 0, index = 0;
  bool known = false;
  bool operator==(const FileIdentity& o) const {
    return known && o.known && device == o.device && index == o.index;
  }
};

FILE* fileOpen(const char* path, const char* mode);  // resolves like qeFileResolve; counted
void fileClose(FILE* f);       // only files from fileOpen; anything else is an engine error
int openFileCount();           // files open now, seen by the exit check

// The most a setting's file (QE_INPUT, QE_REPLAY) may hold.
constexpr size_t kSettingFileCap = 64u << 20;
// A file's bytes. A setting's file is held in the engine's allocator, so a test can make
// the read run out of memory (qeMemFailAt); an asset's in the C library's, so the game's
// allocations stay all the engine's allocator sees.
class FileBytes {
 public:
  enum From { Library, Engine };
  explicit FileBytes(From from = Library) : from_(from) {}
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes() { release(); }
  const char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  friend std::string fileRead(const char*, size_t, FileBytes&, FileIdentity*);
  bool grow(size_t want);  // room for want bytes, the first size_ kept; false: out of memory
  void release();
  From from_;
  char* data_ = nullptr;
  size_t size_ = 0;
};
// Reads a whole regular file of at most cap bytes, the path taken as it is. Opened without
// waiting: a FIFO, a device or a folder is refused at once and never read. Empty on success,
// else why not, in a few words ("is a FIFO", "is larger than 64 MB", "out of memory", ...).
std::string fileRead(const char* path, size_t cap, FileBytes& out, FileIdentity* id = nullptr);
// Writes a whole file: into a new file beside it, renamed over it only once every byte is
// written and closed, so a reader never sees part of it. The target must be a regular file or
// new. Empty on success, else why not.
std::string fileWriteWhole(const std::string& path, const void* data, size_t size);
// Removes the temporary file fileWriteWhole is writing, if any: the run ends at once.
void fileRemoveTemporary();
// Opens a file to write, created when missing and truncated only once known to be a regular
// file that is not keep (the file another setting reads), locked against any other run's
// writing (platformLockExclusive) and, with onlyOver, empty or beginning with it (a file of the
// kind written, never another). Null with why set.
FILE* fileOpenToWrite(const std::string& path, const FileIdentity* keep, std::string& why,
                      const char* onlyOver = nullptr);
// Why an asset's path names no file in any of the places it is looked for: a name there that
// leads nowhere ("/x/fire.wav is a link to nothing"), or, the first time, every place tried.
std::string fileWhyMissing(const char* path);
// The identity of the file a path names; not known when there is none.
FileIdentity fileIdentity(const char* path);
// The places a relative path is looked for, in order, as lines for a player: the folders as
// this run would try them (--help).
std::string fileLookupText();

}  // namespace qei
