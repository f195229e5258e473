// Scratch files for tests. CTest runs many test processes side by side, so each process keeps
// to names of its own, and the files it wrote are taken away when it ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline std::string scratchPath(const std::string& name) {
  static struct Written {
    std::vector<std::string> paths;
    ~Written() {
      for (const auto& p : paths) std::remove(p.c_str());
    }
  } written;
  std::string path = ::testing::TempDir() + "scratch_" + std::to_string(getpid()) + "_" + name;
  written.paths.push_back(path);
  return path;
}

inline std::string writeScratchFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = scratchPath(name);
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}
