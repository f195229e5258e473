// The few POSIX calls the shared test sources use, for their Windows build (included before
// every source of the Windows test programs; see CMakeLists.txt here).
#pragma once
#ifdef _WIN32
#include <direct.h>
#include <stdlib.h>
#include <string.h>

#include <random>

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && getenv(name)) return 0;
  return _putenv_s(name, value) == 0 ? 0 : -1;
}

inline int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }

// Fills the template's trailing XXXXXX and makes that folder; the template, or null.
inline char* mkdtemp(char* templ) {
  size_t n = strlen(templ);
  if (n < 6 || strcmp(templ + n - 6, "XXXXXX") != 0) return nullptr;
  static std::mt19937 gen(std::random_device{}());
  const char* letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = n - 6; i < n; ++i) templ[i] = letters[gen() % 36];
    if (_mkdir(templ) == 0) return templ;
  }
  return nullptr;
}
#endif
