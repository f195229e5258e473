// What the engine needs from Windows: clock and frame wait, debugger, folders and files with
// UTF-8 paths (through the wide-character calls), the constant-memory test, and the start-up
// message box. The contract is in internal.h.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <mmsystem.h>
#include <SDL_syswm.h>

#include <fcntl.h>
#include <io.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "internal.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

std::wstring wide(const char* utf8) {
  if (!utf8 || !*utf8) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &w[0], n);
  w.resize(static_cast<size_t>(n - 1));
  return w;
}

std::string utf8(const wchar_t* w) {
  if (!w || !*w) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, -1, &s[0], n, nullptr, nullptr);
  s.resize(static_cast<size_t>(n - 1));
  return s;
}

int64_t counterHz() {
  static int64_t hz = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<int64_t>(f.QuadPart);
  }();
  return hz;
}

// The frame wait's timer. Windows 10 from 1803 on has high-resolution waitable timers, which
// wake within about half a millisecond (Wine has them too). Before that, an ordinary waitable
// timer wakes on the system's timer tick, 15.6 ms unless raised, so the tick is raised to 1 ms
// for the life of the process (Windows takes it back when the process ends).
HANDLE frameTimer() {
  static HANDLE timer = [] {
    HANDLE t = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                      TIMER_ALL_ACCESS);
    if (!t) {
      timeBeginPeriod(1);
      t = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }
    return t;
  }();
  return timer;
}

}  // namespace

namespace qei {

int64_t platformNowNs() {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  int64_t hz = counterHz(), ticks = static_cast<int64_t>(c.QuadPart);
  return ticks / hz * 1000000000 + ticks % hz * 1000000000 / hz;
}

void platformWaitUntil(int64_t deadlineNs) {
  HANDLE timer = frameTimer();
  for (;;) {
    int64_t left = deadlineNs - platformNowNs();
    if (left <= 0) return;
    if (!timer) {
      Sleep(static_cast<DWORD>((left + 999999) / 1000000));
      return;
    }
    // Relative due times are negative, in units of 100 ns.
    LARGE_INTEGER due;
    due.QuadPart = -((left + 99) / 100);
    if (!SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) ||
        WaitForSingleObject(timer, INFINITE) != WAIT_OBJECT_0) {
      Sleep(static_cast<DWORD>((left + 999999) / 1000000));
      return;
    }
  }
}

// qeForever runs the loop itself, and main's return is the program's status.
bool platformForever(int (*)()) { return false; }
int platformExitStatus(int status) { return status; }

bool platformDebuggerAttached() { return IsDebuggerPresent() != FALSE; }

void platformDebugBreak() { DebugBreak(); }

std::string platformWorkingFolder() {
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return std::string();
  std::wstring w(n, L'\0');
  DWORD got = GetCurrentDirectoryW(n, &w[0]);
  if (got == 0 || got >= n) return std::string();
  w.resize(got);
  std::string folder = utf8(w.c_str());
  if (folder.empty()) return folder;
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

// "C:\x", "C:/x", "\\server\share", "\x" and "/x" are used as they are.
bool platformAbsolutePath(const char* path) {
  if (!path || !*path) return false;
  if (path[0] == '/' || path[0] == '\\') return true;
  bool letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
  return letter && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
}

bool platformFileExists(const char* path) {
  std::wstring w = wide(path);
  return !w.empty() && GetFileAttributesW(w.c_str()) != INVALID_FILE_ATTRIBUTES;
}

FILE* platformFileOpen(const char* path, const char* mode) {
  std::wstring w = wide(path), m = wide(mode);
  if (w.empty() || m.empty()) return nullptr;
  return _wfopen(w.c_str(), m.c_str());
}

// getenv gives the ANSI code page's version of a value, which loses letters outside it; the
// wide environment has them all. Values are kept for the life of the process, as getenv's are.
static std::wstring envWide(const wchar_t* name) {
  DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return std::wstring();
  std::wstring v(n, L'\0');
  DWORD got = GetEnvironmentVariableW(name, &v[0], n);
  if (got == 0 || got >= n) return std::wstring();
  v.resize(got);
  return v;
}

const char* platformEnv(const char* name) {
  static std::mutex lock;
  static auto* values = new std::map<std::string, std::string>();
  std::wstring w = wide(name);
  if (w.empty()) return nullptr;
  SetLastError(0);
  std::wstring v = envWide(w.c_str());
  if (v.empty() && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return nullptr;
  std::lock_guard<std::mutex> hold(lock);
  std::string& kept = (*values)[name];
  kept = utf8(v.c_str());
  return kept.c_str();
}

namespace {

struct Range {
  uintptr_t lo, hi;
};
std::vector<Range> readOnly;  // regions already found constant

bool constantProtection(DWORD protect) {
  if (protect & (PAGE_GUARD | PAGE_NOACCESS)) return false;
  DWORD base = protect & 0xff;
  return base == PAGE_READONLY || base == PAGE_EXECUTE_READ || base == PAGE_EXECUTE;
}

}  // namespace

// The constant data of the program and its DLLs: pages of a loaded image (.rdata, .text) that
// are not writable. Pages the program allocated itself do not count even when read-only, since
// it could make them writable again, as on Linux.
bool platformReadOnly(const void* p, size_t bytes) {
  uintptr_t lo = reinterpret_cast<uintptr_t>(p), hi = lo + bytes;
  if (hi < lo || bytes == 0) return false;
  for (const Range& r : readOnly)
    if (lo >= r.lo && hi <= r.hi) return true;
  uintptr_t at = lo;
  while (at < hi) {
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) != sizeof info)
      return false;
    if (info.State != MEM_COMMIT || info.Type != MEM_IMAGE || !constantProtection(info.Protect))
      return false;
    uintptr_t start = reinterpret_cast<uintptr_t>(info.BaseAddress);
    uintptr_t end = start + info.RegionSize;
    readOnly.push_back({start, end});
    at = end;
  }
  return true;
}

namespace {

// Start-up messages wait here while standard error leads nowhere.
std::wstring capturePath;
bool capturing = false;

// Someone reads standard error when it is a file or a pipe (a test, a script, a redirect in a
// console). Started from Explorer or a shortcut it leads nowhere, and a player would see
// nothing.
bool standardErrorRead() {
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  DWORD type = GetFileType(h);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

bool dialogsAllowed() {
  return envWide(L"QE_NO_DIALOG").empty();
}

}  // namespace

void platformStartupBegin() {
  // Lines end in "\n" alone, as on Linux, not in the text mode's "\r\n": a log or a test
  // reads the same lines from either program.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  if (capturing || standardErrorRead() || !dialogsAllowed()) return;
  wchar_t folder[MAX_PATH + 1], file[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH || !GetTempFileNameW(folder, L"qe", 0, file)) return;
  std::fflush(stderr);
  if (!_wfreopen(file, L"wb", stderr)) return;
  capturePath = file;
  capturing = true;
}

void platformStartupEnd(bool failed) {
  if (!capturing) return;
  capturing = false;
  std::fflush(stderr);
  std::string text;
  if (FILE* f = _wfopen(capturePath.c_str(), L"rb")) {
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < 65536)
      text.append(buf, got);
    std::fclose(f);
  }
  // Later messages go nowhere, as they would have.
  _wfreopen(L"NUL", L"wb", stderr);
  DeleteFileW(capturePath.c_str());
  if (!failed) return;
  // The program's lines read "game: ..."; the box says it once in its title.
  size_t end = text.find('\n');
  std::string line = text.substr(0, end);
  if (line.rfind("game: ", 0) == 0) line = line.substr(6);
  if (line.empty()) line = "The game could not start.";
  std::wstring message = wide(line.c_str());
  MessageBoxW(nullptr, message.c_str(), wide(windowTitle()).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

// Windows groups a program's windows by the program itself.
void platformWindowClass(SDL_Window*, const char*) {}

// The first icon resource's name, as EnumResourceNamesW hands it over: a number, or a text
// that lives only as long as the call.
struct IconName {
  LPCWSTR id = nullptr;
  std::wstring text;
};

BOOL CALLBACK takeFirstIcon(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
  IconName& icon = *reinterpret_cast<IconName*>(found);
  if (IS_INTRESOURCE(name)) {
    icon.id = name;
  } else {
    icon.text = name;
  }
  return FALSE;  // the first is the one
}

// Shared icons (LR_SHARED) belong to the program's module and need no freeing; the system
// picks the image of each size from the icon's set, as it does for Explorer.
bool platformProgramIcon(SDL_Window* window) {
  HMODULE program = GetModuleHandleW(nullptr);
  IconName icon;
  EnumResourceNamesW(program, reinterpret_cast<LPCWSTR>(RT_GROUP_ICON), takeFirstIcon, reinterpret_cast<LONG_PTR>(&icon));
  LPCWSTR name = icon.id ? icon.id : (icon.text.empty() ? nullptr : icon.text.c_str());
  if (!name || !window) return false;
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_WINDOWS) return false;
  auto load = [&](int sizeX, int sizeY) {
    return static_cast<HICON>(LoadImageW(program, name, IMAGE_ICON, GetSystemMetrics(sizeX),
                                         GetSystemMetrics(sizeY), LR_SHARED));
  };
  HICON large = load(SM_CXICON, SM_CYICON), small = load(SM_CXSMICON, SM_CYSMICON);
  if (!large || !small) return false;
  SendMessageW(wm.info.win.window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
  SendMessageW(wm.info.win.window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  return true;
}

void platformQuietSoundLibrary() {}

}  // namespace qei
