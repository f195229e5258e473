// File lookup: a relative path is tried against the working folder, then against the
// program's own folder, so a program in a build folder finds "../assets/..." from wherever it
// is started, then in the installed data folder beside the program,
// <program folder>/../share/QE_DATA_FOLDER/, with the path's leading "../" and "./" parts
// dropped: a program installed as P/bin/NAME with data folder "D" finds "../assets/img/a.tga"
// as P/share/D/assets/img/a.tga. Last, the same shortened path beside the program: an unpacked
// Windows folder has the program and assets/ side by side.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "console.h"
#include "files.h"
#include "platform.h"
#include "qe.h"

// The engine names no game: the data folder's name comes from the game's build, which
// installs the assets there.
#ifndef QE_DATA_FOLDER
#error "the game's build defines QE_DATA_FOLDER, the folder under share/ holding its data"
#endif

namespace {

bool exists(const std::string& path) { return qei::platformFileExists(path.c_str()); }

int copyOut(const std::string& path, char* out, size_t outSize) {
  if (!out || path.size() >= outSize) return -1;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return 0;
}

// SDL asks the system (GetModuleFileNameW on Windows) and hands the folder over as UTF-8, with
// its trailing separator, on both systems.
std::string programFolder() {
  char* base = SDL_GetBasePath();
  if (!base) return std::string();
  std::string folder(base);
  SDL_free(base);
  return folder;
}

std::unordered_set<FILE*>& openFiles() {
  static auto* files = new std::unordered_set<FILE*>();
  return *files;
}

// A path found in the working folder is made absolute, so that a file recorded now (an image
// read on first use) is still found if the working folder changes.
std::string inWorkingFolder(const char* path) {
  std::string folder = qei::platformWorkingFolder();
  if (folder.empty()) return std::string(path);
  return folder + path;
}

// The path inside the data folder: leading "../" and "./" dropped; empty when nothing is left.
std::string inDataFolder(const char* path) {
  const char* p = path;
  for (;;) {
    if (std::strncmp(p, "../", 3) == 0) {
      p += 3;
    } else if (std::strncmp(p, "./", 2) == 0) {
      p += 2;
    } else if (*p == '/') {
      ++p;  // "..//x"
    } else {
      break;
    }
  }
  return std::string(p);
}

// Where a relative path is looked for, in order (an absolute path is only itself).
std::vector<std::string> places(const char* path) {
  if (qei::platformAbsolutePath(path)) return {path};
  std::vector<std::string> out = {inWorkingFolder(path)};
  std::string folder = programFolder();
  if (folder.empty()) return out;
  out.push_back(folder + path);
  std::string rest = inDataFolder(path);
  if (rest.empty() || rest == "." || rest == "..") return out;
  out.push_back(folder + "../share/" QE_DATA_FOLDER "/" + rest);
  // A folder unpacked as it came (the Windows zip): the assets sit beside the program.
  out.push_back(folder + rest);
  return out;
}

// Resolves into a string; empty when the file exists in none of the places.
std::string resolve(const char* path) {
  if (!path || !*path) return std::string();
  if (qei::platformAbsolutePath(path)) return exists(path) ? std::string(path) : std::string();
  if (exists(path)) return inWorkingFolder(path);
  for (const std::string& place : places(path))
    if (exists(place)) return place;
  return std::string();
}

}  // namespace

int qeFileResolve(const char* path, char* out, size_t outSize) {
  std::string found = resolve(path);
  if (found.empty()) return -1;
  return copyOut(found, out, outSize);
}

namespace qei {

std::string fileLookupText() {
  std::string folder = programFolder();
  std::string text = "  from the working folder (" + platformWorkingFolder() + ")\n";
  if (folder.empty()) return text;
  text += "  from the program's folder (" + folder + ")\n";
  text += "  in " + folder + "../share/" QE_DATA_FOLDER "/, leading \"../\" parts dropped\n";
  text += "  in the program's folder, leading \"../\" parts dropped\n";
  return text;
}

FILE* fileOpen(const char* path, const char* mode) {
  if (!path || !*path || !mode) return nullptr;
  std::string found = resolve(path);
  // A file about to be written need not exist yet: it goes where the caller said.
  FILE* f = platformFileOpen(found.empty() ? path : found.c_str(), mode);
  if (!f) return nullptr;
  try {
    openFiles().insert(f);
  } catch (...) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

void fileClose(FILE* f) {
  if (!f) return;
  if (openFiles().erase(f) == 0) {
    errorRaise("fileClose: file not opened by the engine");
    return;
  }
  std::fclose(f);
}

int openFileCount() { return static_cast<int>(openFiles().size()); }

namespace {
std::string megabytes(size_t bytes) {
  if (bytes % (1u << 20) != 0) return std::to_string(bytes) + " bytes";
  return std::to_string(bytes >> 20) + " MB";
}
}  // namespace

bool FileBytes::grow(size_t want) {
  void* bigger = from_ == Engine ? qe::operator new(want) : std::malloc(want);
  if (!bigger) return false;
  if (size_) std::memcpy(bigger, data_, size_);
  release();
  data_ = static_cast<char*>(bigger);
  return true;
}

void FileBytes::release() {
  if (from_ == Engine) {
    qe::operator delete(data_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
}

std::string fileRead(const char* path, size_t cap, FileBytes& out, FileIdentity* id) {
  out.release();
  out.size_ = 0;
  if (!path || !*path) return "no file named";
  uint64_t stated = 0;
  std::string why;
  FILE* f = platformOpenRegular(path, false, &stated, id, why);
  if (!f) return why;
  // The size the file states is only a first guess: some files (/proc's) state none, and a
  // file may grow while it is read. One byte past the cap tells a file that is too large.
  size_t room = stated > cap ? 0 : static_cast<size_t>(stated) + 1;
  if (room == 0) {
    why = "is larger than " + megabytes(cap);
  } else if (!out.grow(room)) {
    why = "out of memory";
  }
  while (why.empty()) {
    out.size_ += std::fread(out.data_ + out.size_, 1, room - out.size_, f);
    if (out.size_ < room) {
      if (std::ferror(f)) why = "cannot read";
      break;
    }
    if (out.size_ > cap) {
      why = "is larger than " + megabytes(cap);
    } else {
      room = room > cap / 2 ? cap + 1 : room * 2;
      if (!out.grow(room)) why = "out of memory";
    }
  }
  std::fclose(f);
  if (!why.empty()) {
    out.release();
    out.size_ = 0;
  }
  return why;
}

namespace {

// The temporary file being written now, removed by fileRemoveTemporary if the run must end.
std::string temporary;

// The longest name a folder entry may have, in bytes (NAME_MAX; Windows counts UTF-16 units,
// never more than a name's UTF-8 bytes).
constexpr size_t kNameMax = 255;
#ifdef _WIN32
constexpr const char* kPathSeparators = "/\\";
#else
constexpr const char* kPathSeparators = "/";
#endif

// A new file beside path, in the same folder so that the rename stays on one file system. Its
// name is the target's with ".tmp-N-M" after it, the target's part cut (at a character's
// start) so that the whole still fits in a folder entry.
FILE* createBeside(const std::string& path, std::string& temp, std::string& why) {
  static unsigned serial = 0;
  size_t slash = path.find_last_of(kPathSeparators);
  size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix = ".tmp-" + std::to_string(platformNowNs() % 1000000007) + "-" +
                         std::to_string(++serial);
    size_t keep = std::min(path.size() - nameAt, kNameMax - suffix.size());
    while (keep > 0 && (static_cast<unsigned char>(path[nameAt + keep]) & 0xc0) == 0x80) --keep;
    std::string name = path.substr(0, nameAt + keep) + suffix;
    bool taken = false;
    if (FILE* f = platformCreateNew(name, taken, why)) {
      temp = name;
      temporary = name;
      return f;
    }
    if (!taken) return nullptr;
  }
  why = "no free name beside it";
  return nullptr;
}

}  // namespace

std::string fileWriteWhole(const std::string& path, const void* data, size_t size) {
  // Renaming over a device or a folder would replace it: only files are written.
  if (platformFileKind(path.c_str()) == 2) return "is not a regular file";
  std::string temp, why;
  FILE* f = createBeside(path, temp, why);
  if (!f) return why;
  bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  written = std::fflush(f) == 0 && written;
  if (!written) why = std::strerror(errno);
  if (std::fclose(f) != 0 && written) why = std::strerror(errno);
  if (why.empty()) platformReplace(temp, path, why);
  if (!why.empty()) platformRemove(temp);
  temporary.clear();
  return why;
}

void fileRemoveTemporary() {
  if (!temporary.empty()) platformRemove(temporary);
  temporary.clear();
}

namespace {

// The first bytes of the file a path names, when it is still the file of that identity.
std::string fileHead(const char* path, const FileIdentity& id, size_t bytes) {
  std::string why;
  FileIdentity read;
  FILE* f = platformOpenRegular(path, false, nullptr, &read, why);
  if (!f) return std::string();
  std::string head(bytes, '\0');
  head.resize(read == id ? std::fread(&head[0], 1, bytes, f) : 0);
  std::fclose(f);
  return head;
}

}  // namespace

FILE* fileOpenToWrite(const std::string& path, const FileIdentity* keep, std::string& why,
                      const char* onlyOver) {
  FileIdentity id;
  uint64_t size = 0;
  FILE* f = platformOpenRegular(path.c_str(), true, &size, &id, why);
  if (!f) return nullptr;
  auto refuse = [&](const std::string& reason) -> FILE* {
    std::fclose(f);
    why = reason;
    return nullptr;
  };
  if (keep && id == *keep) return refuse("is the file being replayed");
  // Before a byte of it changes: a second writer would cut the first one's file short.
  if (!platformLockExclusive(f, why)) return refuse(why);
  if (onlyOver && size > 0) {
    std::string head = fileHead(path.c_str(), id, std::strlen(onlyOver));
    if (head.compare(0, std::string::npos, onlyOver, head.size()) != 0 ||
        (head.size() < std::strlen(onlyOver) && head.size() < size)) {
      return refuse("holds something else (it begins '" + head.substr(0, 16) +
                    "'); only a file of its kind or a new one is written over");
    }
  }
  if (!platformTruncate(f)) return refuse(std::strerror(errno));
  return f;
}

FileIdentity fileIdentity(const char* path) { return platformFileIdentity(path); }

std::string fileWhyMissing(const char* path) {
  if (!path || !*path) return "no file named";
  std::vector<std::string> tried;
  for (std::string& place : places(path))
    if (std::find(tried.begin(), tried.end(), place) == tried.end()) tried.push_back(place);
  // A name that is there but leads nowhere (a link to nothing, a loop of links) says so.
  for (const std::string& place : tried) {
    std::string why = platformWhyNotThere(place.c_str());
    if (!why.empty()) return place + " " + why;
  }
  static bool told = false;  // where the game looks, once: the rest are the same places
  if (told) return "not found";
  told = true;
  std::string list;
  for (size_t i = 0; i < tried.size(); ++i) {
    list += (i == 0 ? "" : i + 1 == tried.size() ? " or " : ", ") + tried[i];
  }
  return "not found in " + list;
}

}  // namespace qei
