// The sound and image tables, each ended by a row whose name is null.
#pragma once

#include <cstdint>

struct SndEntry {
  const char* name;
  uint32_t flags;
  int holdMs;
  const char* path;
};

struct ImgEntry {
  const char* name;
  uint32_t flags;
  const char* path;
};

extern const SndEntry sndTable[];
extern const ImgEntry imgTable[];
