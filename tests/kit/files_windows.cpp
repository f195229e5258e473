// The UTF-8 file calls of kit/files.h for the Windows test programs: through the wide C calls,
// which take every letter a folder's name may hold.
#include <windows.h>
#include <direct.h>

#include "kit/files.h"

namespace kit {

std::wstring wide(const std::string& utf8) {
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring w(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &w[0], n);
  return w;
}

static std::string utf8(const wchar_t* w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, &s[0], n, nullptr, nullptr);
  return s;
}

FILE* openFile(const std::string& path, const char* mode) {
  return _wfopen(wide(path).c_str(), wide(mode).c_str());
}

int changeDir(const std::string& path) { return _wchdir(wide(path).c_str()); }

std::string currentDir() {
  wchar_t* w = _wgetcwd(nullptr, 0);
  if (!w) return "";
  std::string s = utf8(w);
  std::free(w);
  return s;
}

int removeFile(const std::string& path) { return _wremove(wide(path).c_str()); }

}  // namespace kit
