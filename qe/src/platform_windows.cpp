// What the engine needs from Windows: clock and frame wait, debugger, folders and files with
// UTF-8 paths (through the wide-character calls), the constant-memory test, and the start-up
// message box. The contract is in platform.h.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <mmsystem.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include <fcntl.h>
#include <io.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <string>

#include "files.h"
#include "platform.h"
#include "window.h"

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

namespace {

std::string systemWords(DWORD error) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string words = n && text ? utf8(text) : "error " + std::to_string(error);
  if (text) LocalFree(text);
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.'))
    words.pop_back();
  return words;
}

}  // namespace

// A pipe or a device (CON, NUL, COM1) is not a disk file; a folder opens only with backup
// semantics, which are not asked for. Opening never waits: a busy pipe fails at once.
FILE* platformOpenRegular(const char* path, bool write, uint64_t* size, FileIdentity* id,
                          std::string& why) {
  std::wstring w = wide(path);
  if (w.empty()) {
    why = "no file named";
    return nullptr;
  }
  HANDLE h = CreateFileW(w.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         write ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    DWORD attributes = GetFileAttributesW(w.c_str());
    bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    why = folder ? "is a folder" : systemWords(error);
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info;
  DWORD type = GetFileType(h);
  if (type != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    why = type == FILE_TYPE_PIPE ? "is a pipe"
          : type == FILE_TYPE_CHAR ? "is a device"
                                   : "is not a regular file";
    CloseHandle(h);
    return nullptr;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), write ? _O_WRONLY | _O_BINARY
                                                                : _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    why = "cannot open";
    CloseHandle(h);
    return nullptr;
  }
  FILE* f = _fdopen(fd, write ? "wb" : "rb");
  if (!f) {
    why = "cannot open";
    _close(fd);
    return nullptr;
  }
  if (size) *size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (id) {
    id->device = info.dwVolumeSerialNumber;
    id->index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id->known = true;
  }
  return f;
}

bool platformTruncate(FILE* f) { return std::fflush(f) == 0 && _chsize_s(_fileno(f), 0) == 0; }

// One byte far past any end a file reaches: the lock keeps a second run out without keeping
// readers from the bytes written so far (Windows' locks are binding on the bytes they cover).
bool platformLockExclusive(FILE* f, std::string& why) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  OVERLAPPED at = {};
  at.Offset = 0xfffffffeu;
  at.OffsetHigh = 0x7fffffffu;
  if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return true;
  DWORD error = GetLastError();
  why = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING
            ? "another run is recording into it"
            : systemWords(error);
  return false;
}

FILE* platformCreateNew(const std::string& path, bool& taken, std::string& why) {
  std::wstring w = wide(path.c_str());
  HANDLE h = CreateFileW(w.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  taken = false;
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    taken = error == ERROR_FILE_EXISTS;
    why = systemWords(error);
    return nullptr;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
  FILE* f = fd < 0 ? nullptr : _fdopen(fd, "wb");
  if (!f) {
    if (fd < 0) {
      CloseHandle(h);
    } else {
      _close(fd);
    }
    DeleteFileW(w.c_str());
    why = "cannot open";
  }
  return f;
}

bool platformReplace(const std::string& from, const std::string& to, std::string& why) {
  if (MoveFileExW(wide(from.c_str()).c_str(), wide(to.c_str()).c_str(),
                  MOVEFILE_REPLACE_EXISTING))
    return true;
  why = systemWords(GetLastError());
  return false;
}

void platformRemove(const std::string& path) { DeleteFileW(wide(path.c_str()).c_str()); }

FileIdentity platformFileIdentity(const char* path) {
  FileIdentity id;
  std::wstring w = wide(path);
  if (w.empty()) return id;
  // No access asked: only the file's information is read, and nothing blocks.
  HANDLE h = CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return id;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(h, &info)) {
    id.device = info.dwVolumeSerialNumber;
    id.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id.known = true;
  }
  CloseHandle(h);
  return id;
}

// Windows' links are rare in a game's folder; a name that is there opens or says why itself.
std::string platformWhyNotThere(const char*) { return std::string(); }

int platformFileKind(const char* path) {
  std::wstring w = wide(path);
  DWORD attributes = w.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(w.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return 2;
  return 1;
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

// A GUI program started from a console has no standard streams unless they were redirected
// (a test's pipe, "stone-drift.exe --help > help.txt"): where it has one, it writes there.
// Else it writes to the console of the program that started it, when that is one. Standard
// error captured for the start-up box takes an error too, so the box shows it on failure.
void platformTextOut(const std::string& text, bool error) {
  HANDLE h = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD type = h && h != INVALID_HANDLE_VALUE ? GetFileType(h) : FILE_TYPE_UNKNOWN;
  bool stream = type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
  if (stream || (error && capturing)) {
    FILE* to = error ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), to);
    std::fflush(to);
    if (stream) return;
  }
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  if (console != INVALID_HANDLE_VALUE) {
    // The console takes wide characters, and its lines end in "\r\n".
    std::string lines;
    for (char c : text) {
      if (c == '\n') lines += '\r';
      lines += c;
    }
    std::wstring w = wide(lines.c_str());
    DWORD written = 0;
    WriteConsoleW(console, w.c_str(), static_cast<DWORD>(w.size()), &written, nullptr);
    CloseHandle(console);
  }
  FreeConsole();
}

// Windows groups a program's windows by the program itself.
void platformWindowClass(SDL_Window*, const char*) {}

// SDL registers its window class when its video starts, under the name given here (else
// "SDL_app"); the name stays for the process.
void platformVideoClass(const char* name) {
  static bool named = false;
  if (named) return;
  named = true;
  SDL_RegisterApp(name, 0, GetModuleHandleW(nullptr));
}

// SDL asks Windows itself.
float platformScreenDpi(SDL_Window*) { return 0.0f; }

// The window shows the level itself; there is nothing else to tell.
void platformSoundChanged(bool, int) {}

std::string platformCacheFolder(const char*, bool) { return std::string(); }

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

namespace {

volatile LONG endSignal = 0;
bool catching = false;

// Called on a thread of its own. Ctrl+C and Ctrl+Break are noted for the loop; a console that
// closes ends the process once this returns, so it waits a little for the loop to end the run.
BOOL WINAPI noteConsoleEvent(DWORD event) {
  int signal = event == CTRL_C_EVENT ? SIGINT : event == CTRL_BREAK_EVENT ? SIGBREAK : SIGTERM;
  InterlockedCompareExchange(&endSignal, signal, 0);
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(4000);
  return TRUE;
}

}  // namespace

void platformCatchEndSignals(bool on) {
  if (on == catching) return;
  catching = on;
  if (on) InterlockedExchange(&endSignal, 0);
  SetConsoleCtrlHandler(noteConsoleEvent, on ? TRUE : FALSE);
}

int platformEndSignal() { return static_cast<int>(InterlockedCompareExchange(&endSignal, 0, 0)); }

std::string platformSignalName(int signal) {
  switch (signal) {
    case SIGINT: return "Ctrl+C";
    case SIGBREAK: return "Ctrl+Break";
    case SIGTERM: return "the console closing";
    default: return "signal " + std::to_string(signal);
  }
}

// Windows' display is no connection that can break, and has one driver.
void platformWatchDisplay(void (*)()) {}
void platformChooseVideoDrivers() {}
std::string platformNoDisplayReason() { return "no desktop to draw on"; }

}  // namespace qei
