// Files and scratch folders for tests. CTest runs many test processes side by side, so every
// name a process makes is its own, and what it wrote is taken away when it is done.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kit {

using Bytes = std::vector<uint8_t>;

// Paths here are UTF-8, as the engine and SDL give them. Windows's narrow C calls read the ANSI
// code page instead, so there the test programs go through the wide calls (files_windows.cpp).
#ifdef _WIN32
std::wstring wide(const std::string& utf8);
FILE* openFile(const std::string& path, const char* mode);
int changeDir(const std::string& path);
std::string currentDir();
int removeFile(const std::string& path);
#else
inline FILE* openFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}
inline int changeDir(const std::string& path) { return chdir(path.c_str()); }
// The working folder; empty when it cannot be told.
inline std::string currentDir() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}
inline int removeFile(const std::string& path) { return std::remove(path.c_str()); }
#endif

// CTest sets both; empty when a test runs outside it.
inline std::string envDir(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
inline std::string sourceDir() { return envDir("GAME_SOURCE_DIR"); }
inline std::string binaryDir() { return envDir("GAME_BINARY_DIR"); }

// A path as one word of a shell command, whatever it holds (spaces, quotes, letters outside
// ASCII): in single quotes, each quote in it closed, escaped and opened again.
inline std::string shellWord(const std::string& path) {
  std::string word = "'";
  for (char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// The folder for temporary files, found as GoogleTest finds it: TEST_TMPDIR, TMPDIR, /tmp/.
inline std::string tempDir() {
  for (const char* name : {"TEST_TMPDIR", "TMPDIR"}) {
    const char* dir = std::getenv(name);
    if (!dir || !*dir) continue;
    std::string d = dir;
    return d.back() == '/' ? d : d + '/';
  }
  return "/tmp/";
}

// A fresh folder of its own for one test; empty when none could be made.
inline std::string scratchDir(const std::string& tag) {
  std::string pattern = tempDir() + "game_" + tag + "_XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const char* made = mkdtemp(buf.data());
  return made ? std::string(made) : std::string();
}

// Removes a scratch folder and everything in it when the test leaves, however it leaves.
struct ScratchTree {
  std::string root;
  explicit ScratchTree(const std::string& tag) : root(scratchDir(tag)) {}
  ScratchTree(const ScratchTree&) = delete;
  ScratchTree& operator=(const ScratchTree&) = delete;
  ~ScratchTree() {
    if (root.empty()) return;
    std::string cmd = "rm -rf " + shellWord(root);
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", root.c_str());
  }
};

// A file name of this process's own in the temporary folder, removed when the process ends.
// The names sit in a folder made for the process, not named after its id: programs under
// Wine in different prefixes run with the same small ids at the same time.
inline std::string scratchPath(const std::string& name) {
  static struct Written {
    std::string folder = scratchDir("files");
    std::vector<std::string> paths;
    ~Written() {
      for (const auto& p : paths) removeFile(p);
      if (!folder.empty()) rmdir(folder.c_str());
    }
  } written;
  std::string path = written.folder.empty()
                         ? tempDir() + "scratch_" + std::to_string(getpid()) + "_" + name
                         : written.folder + "/" + name;
  written.paths.push_back(path);
  return path;
}

inline bool writeFile(const std::string& path, const void* data, size_t size) {
  FILE* f = openFile(path, "wb");
  if (!f) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}
inline bool writeFile(const std::string& path, const std::string& bytes) {
  return writeFile(path, bytes.data(), bytes.size());
}
inline bool writeFile(const std::string& path, const Bytes& bytes) {
  return writeFile(path, bytes.data(), bytes.size());
}

// Writes a scratch file of this process's own; its path.
inline std::string writeScratchFile(const std::string& name, const Bytes& bytes) {
  std::string path = scratchPath(name);
  writeFile(path, bytes);
  return path;
}

// The whole file; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
  std::string bytes;
  if (FILE* f = openFile(path, "rb")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
  }
  return bytes;
}
inline Bytes readBytes(const std::string& path) {
  std::string bytes = readFile(path);
  return Bytes(bytes.begin(), bytes.end());
}

inline bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

inline bool isFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A copy with the same permissions; false for an empty or unreadable source.
inline bool copyFile(const std::string& from, const std::string& to) {
  std::string bytes = readFile(from);
  if (bytes.empty()) return false;
  if (!writeFile(to, bytes)) return false;
  struct stat st;
  return stat(from.c_str(), &st) == 0 && chmod(to.c_str(), st.st_mode & 07777) == 0;
}

// The lines of a text, without their line ends.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace kit
