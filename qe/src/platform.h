// The platform contract: what differs between the systems the engine runs on, and nothing else.
//
// Who provides it. Exactly one platform file is built, for the system the program runs on
// (qe/CMakeLists.txt picks it):
//   platform_linux.cpp    Linux, with platform_posix.cpp
//   platform_windows.cpp  Windows (mingw), alone: the wide-character file calls, the console
//                         and message box, the program's icon resource
//   platform_web.cpp      a web page built with Emscripten, with platform_posix.cpp; the
//                         browser runs the loop
// A new system brings a file of its own that defines every function below; one left out is a
// link error, not a silent default. A function that has nothing to do on a system says so in
// its body (platformWindowClass on Windows, platformStartupBegin on Linux).
//
// Its limits. A platform file speaks no GL (gfx/ alone does; gfxRoom.OnlyTheRoomSpeaksGl checks
// it) and keeps no state that another service must see: what it learns it returns. Paths and
// texts are UTF-8 on every system. It may call back into a service only where the system
// itself drives the program: the page's file calls the loop's time, input and images when the
// browser hands it a frame, a key or a restored context.
//
// Its callers, each function used by one service (or two):
//   time.cpp      platformNowNs, platformWaitUntil
//   loop.cpp      platformForever, platformExitStatus, platformEnv, platformStartupBegin/End,
//                 platformVideoClass
//   options.cpp   platformTextOut
//   debug.cpp     platformDebuggerAttached, platformDebugBreak
//   files.cpp     platformNowNs and every file call (platformWorkingFolder ... platformFileKind)
//   window.cpp    platformProgramIcon, platformWindowClass, platformScreenDpi,
//                 platformCacheFolder
//   sound.cpp     platformQuietSoundLibrary
//   pause.cpp     platformSoundChanged
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "files.h"

struct SDL_Window;

namespace qei {

int64_t platformNowNs();                 // monotonic clock, nanoseconds; time.cpp's only clock
// Sleeps until platformNowNs() reaches deadlineNs, in the system's sleep, never spinning; time.cpp
// paces the 60 Hz frames with it. Linux: clock_nanosleep to the absolute deadline. Windows: a
// high-resolution waitable timer (or a 1 ms timer period where that is missing).
void platformWaitUntil(int64_t deadlineNs);
// qeForever's loop where the system runs it: false on Linux and Windows, where qeForever loops
// itself. On the web the browser calls frame() once per frame (its picture shown as it returns)
// until it returns non-zero, and this returns true after that frame.
bool platformForever(int (*frame)());
// What qeEntryPoint returns, given its status: the status itself on Linux and Windows. On the
// web main's return reaches nobody once the browser has run the loop: the page is told.
int platformExitStatus(int status);
bool platformDebuggerAttached();         // a debugger is attached right now (start-up, breaks)
void platformDebugBreak();               // stops in the attached debugger
std::string platformWorkingFolder();     // the working folder with its trailing separator
bool platformAbsolutePath(const char* path);  // used as it is, not looked up (files.cpp)
bool platformFileExists(const char* path);
FILE* platformFileOpen(const char* path, const char* mode);  // fopen, for UTF-8 paths
// Opens a regular file and nothing else, never waiting for a FIFO's other end: to read
// (write false) or to write (created when missing, never truncated here). Null with why set
// ("is a FIFO", "is a device", "is a folder", the system's words); size and id filled in.
FILE* platformOpenRegular(const char* path, bool write, uint64_t* size, FileIdentity* id,
                          std::string& why);
bool platformTruncate(FILE* f);  // to no bytes, for a file opened by platformOpenRegular
// A new, empty file to write, never one that is there already (taken then says so).
FILE* platformCreateNew(const std::string& path, bool& taken, std::string& why);
bool platformReplace(const std::string& from, const std::string& to, std::string& why);
void platformRemove(const std::string& path);
FileIdentity platformFileIdentity(const char* path);  // not known when there is no such file
// Takes an exclusive lock on a file opened to write (flock; LockFileEx on Windows), held while it
// stays open; false when another process holds one (why set then), so two runs never write one
// file at once.
bool platformLockExclusive(FILE* f, std::string& why);
// The signals that end a run: hang-up, interrupt, quit, broken pipe, alarm, user signal 1 and
// terminate (Windows: Ctrl+C, Ctrl+Break and the console's close). From on until off, each is
// only noted (the handlers do nothing else) and the loop ends at its next frame; a second
// interrupt or quit from the keyboard ends the process at once. off puts back what was there.
void platformCatchEndSignals(bool on);
int platformEndSignal();                     // the first noted since on; 0 when none
std::string platformSignalName(int signal);  // "SIGHUP (hang-up)"
// Before SDL's video starts: where Wayland cannot be reached (no runtime folder, so no socket),
// SDL is kept from trying it, and the Wayland library from saying so in a line of its own
// before the game's. Nothing where a driver is named, or elsewhere.
void platformChooseVideoDrivers();
// Why no window system took the game's connection, for the line that says so: DISPLAY unset,
// no file left to open, or a server that refused it.
std::string platformNoDisplayReason();
// Xlib ends the process when its connection to the display breaks, whichever connection it is
// (Xlib's handler is the process's): lost is called first, and must not return. Nothing
// without X11.
void platformWatchDisplay(void (*lost)());
// Why a name that is there names no file: "is a link to nothing" (a dangling link) or the
// system's words (a loop of links); empty when the name is not there at all, or leads somewhere.
std::string platformWhyNotThere(const char* path);
// What a path is when it is there: 0 none, 1 a regular file, 2 anything else.
int platformFileKind(const char* path);
const char* platformEnv(const char* name);    // a setting's value as UTF-8, or null
// The start-up's one-line errors where a player sees them (qeEntryPointWindows). Begin before
// start-up, End after it: with failed true, what start-up wrote to standard error is shown in a
// message box on Windows when standard error leads nowhere and QE_NO_DIALOG is not set (see
// docs/engine.md). Both do nothing on Linux.
void platformStartupBegin();
void platformStartupEnd(bool failed);
// Writes a text for whoever started the program: to standard output (error: standard error).
// A Windows GUI program has neither when started from a console: there the text goes to the
// console it was started from, if any (options.cpp: --help, --version).
void platformTextOut(const std::string& text, bool error);
// Puts the program's own icon on the window where the system keeps icons in programs: on
// Windows its first icon resource (the one Explorer shows), large and small at the sizes the
// system draws them. False where there is none (always on Linux): the window then gets the
// picture compiled into the engine.
bool platformProgramIcon(SDL_Window* window);
// Before the sound device opens: keeps the system's sound library from writing lines of its
// own to standard error when there is no device (ALSA does, on Linux); the engine says that in
// one line of its own (sound.cpp). Nothing elsewhere.
void platformQuietSoundLibrary();
// Names the window's class to the desktop, before the window is shown: on X11 its WM_CLASS
// (instance and class name both). Nothing on Windows, where no desktop goes by it.
void platformWindowClass(SDL_Window* window, const char* name);
// Before SDL's video starts: on Windows names the class SDL registers for its windows (the
// task bar and Wine go by it); nothing elsewhere.
void platformVideoClass(const char* name);
// The density of the screen the window is on, dots per inch, as the window system gives it
// where SDL cannot (an X screen's size in millimetres); 0 when it is not known.
float platformScreenDpi(SDL_Window* window);
// The player turned the sound off or on, or its level (the keys): a page's sound button shows
// it. Nothing elsewhere.
void platformSoundChanged(bool muted, int level);
// The user's cache folder for the program of that name, with its trailing separator: on Linux
// $XDG_CACHE_HOME/NAME/ (an absolute one), else ~/.cache/NAME/; with make, made when missing.
// Empty where there is none (or it cannot be made), and on Windows and the page, which keep
// nothing there.
std::string platformCacheFolder(const char* name, bool make);

}  // namespace qei
