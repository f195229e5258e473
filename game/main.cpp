// The program's entry: hands gameMain to the engine, which owns the process from here.
#include "engine/binding.h"
#include "shell/shell.h"

#ifdef _WIN32
#include <windows.h>
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR cmdLine, int nShowCmd) {
  return qeEntryPointWindows(hInstance, hPrevInstance, cmdLine, nShowCmd, gameMain, 0x70);
}
#else
int main(int argc, char** argv) { return qeEntryPoint(argc, argv, gameMain, 0x70); }
#endif
