// stone-drift.exe as Explorer shows it, and the engine's window as the task bar shows it: the
// program carries the game's icon at every size Explorer picks from, and its version, the
// same as the Debian package's; the window gets the game's icon at start-up. Read back through
// the calls Explorer and the task bar make. Built only into the Windows game tests.
#include <windows.h>
#include <SDL.h>
#include <SDL_syswm.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/engine_session.h"
#include "kit/files.h"
#include "qe.h"
#include "window.h"

namespace {

using kit::wide;

// One string of the version resource's US English table; empty when it has none.
std::wstring versionString(const std::vector<char>& info, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  std::wstring key = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
  if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return L"";
  return std::wstring(static_cast<const wchar_t*>(value));
}

#pragma pack(push, 2)
struct GroupIconEntry {  // an entry of an RT_GROUP_ICON resource
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST(WindowsProgram, GameExeCarriesTheGamesVersion) {
  const std::wstring exe = wide(GAME_EXE);
  DWORD unused = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &unused);
  ASSERT_GT(size, 0u) << GAME_EXE << " has no version resource";
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  const DWORD versions[] = {fixed->dwFileVersionMS, fixed->dwFileVersionLS, fixed->dwProductVersionMS,
                            fixed->dwProductVersionLS};
  for (int i = 0; i < 4; i += 2) {
    EXPECT_EQ(HIWORD(versions[i]), GAME_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(versions[i]), GAME_VERSION_MINOR);
    EXPECT_EQ(HIWORD(versions[i + 1]), GAME_VERSION_PATCH);
  }
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_TRUE(versionString(info, L"FileVersion") == wide(GAME_VERSION));
  EXPECT_TRUE(versionString(info, L"ProductVersion") == wide(GAME_VERSION));
  // Explorer's "description" is the name a player knows the program by.
  EXPECT_TRUE(versionString(info, L"FileDescription") == L"Stone Drift");
  EXPECT_TRUE(versionString(info, L"ProductName") == L"Stone Drift");
  EXPECT_TRUE(versionString(info, L"OriginalFilename") == L"stone-drift.exe");
}

TEST(WindowsProgram, GameExesFirstIconIsTheGamesAtEverySize) {
  const std::wstring exe = wide(GAME_EXE);
  // What Explorer draws: the program's first icon, large and small.
  ASSERT_GE(ExtractIconExW(exe.c_str(), -1, nullptr, nullptr, 0), 1u) << GAME_EXE << " has no icon";
  HICON large = nullptr, small = nullptr;
  ASSERT_EQ(ExtractIconExW(exe.c_str(), 0, &large, &small, 1), 2u);
  for (HICON icon : {large, small}) {
    ICONINFO ii;
    ASSERT_TRUE(icon && GetIconInfo(icon, &ii));
    EXPECT_NE(ii.hbmColor, nullptr) << "a colour icon";
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    DestroyIcon(icon);
  }

  // Its images are those of the icon tools/assetgen draws, byte for byte, at each size.
  HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), reinterpret_cast<LPCWSTR>(RT_GROUP_ICON));
  ASSERT_NE(group, nullptr);
  const auto* dir = static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
  ASSERT_NE(dir, nullptr);
  const int count = dir[4] | (dir[5] << 8);
  const std::vector<unsigned char> ico = kit::readBytes(GAME_ICON_ICO);
  ASSERT_GE(ico.size(), 6u);
  ASSERT_EQ(count, ico[4] | (ico[5] << 8));
  std::vector<int> sizes;
  for (int i = 0; i < count; ++i) {
    GroupIconEntry e;
    std::memcpy(&e, dir + 6 + 14 * i, sizeof e);
    sizes.push_back(e.width ? e.width : 256);
    HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(e.id), reinterpret_cast<LPCWSTR>(RT_ICON));
    ASSERT_NE(image, nullptr) << sizes.back();
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, image)));
    const DWORD length = SizeofResource(module, image);
    // The icon file's entry of the same place: 16 bytes each after a 6-byte header.
    const unsigned char* entry = &ico[6 + 16 * i];
    const DWORD fileBytesOf = entry[8] | (entry[9] << 8) | (entry[10] << 16) | (static_cast<DWORD>(entry[11]) << 24);
    const DWORD offset = entry[12] | (entry[13] << 8) | (entry[14] << 16) | (static_cast<DWORD>(entry[15]) << 24);
    ASSERT_EQ(length, fileBytesOf) << sizes.back();
    ASSERT_LE(offset + length, ico.size());
    EXPECT_EQ(std::memcmp(bytes, &ico[offset], length), 0) << sizes.back();
  }
  FreeLibrary(module);
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
}

// The task bar and the window switcher show the window's own icon: the engine puts the
// program's icon on it at start-up, large and small at the system's sizes. This test program
// carries the game's icon resource as stone-drift.exe does (tests/windows/CMakeLists.txt).
TEST(WindowsProgram, TheEnginesWindowGetsTheProgramsIconLargeAndSmall) {
  ASSERT_EQ(kit::startEngine(), 0);
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(qei::window(), &wm));
  HWND hwnd = wm.info.win.window;
  // The window's class is the game's, not SDL's own "SDL_app".
  wchar_t className[64] = {};
  ASSERT_GT(GetClassNameW(hwnd, className, 64), 0);
  EXPECT_TRUE(std::wstring(className) == L"stone-drift");
  HMODULE program = GetModuleHandleW(nullptr);
  struct Kind {
    const char* what;
    WPARAM which;
    int sizeX, sizeY;
  } kinds[] = {{"large", ICON_BIG, SM_CXICON, SM_CYICON}, {"small", ICON_SMALL, SM_CXSMICON, SM_CYSMICON}};
  for (const Kind& k : kinds) {
    HICON icon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, k.which, 0));
    ASSERT_NE(icon, nullptr) << "no " << k.what << " icon on the window";
    // The very icon the system keeps for the program's resource at that size.
    HICON own = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(k.sizeX),
                                              GetSystemMetrics(k.sizeY), LR_SHARED));
    EXPECT_EQ(icon, own) << k.what;
    ICONINFO ii;
    ASSERT_TRUE(GetIconInfo(icon, &ii));
    BITMAP bm;
    ASSERT_TRUE(GetObjectW(ii.hbmColor, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, GetSystemMetrics(k.sizeX)) << k.what;
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
  }
  qeShutdown();
}

}  // namespace
