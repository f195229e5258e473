// The program's options (options.cpp): --help and --version, answered before anything starts.
#pragma once

namespace qei {

// Answers --help and --version before anything starts: the status the program ends with (0, or
// 2 for an option it does not know), or -1 when the game is to run. Other arguments are the
// game's, which ignores them.
int optionsAnswer(int argc, char** argv);
// The text the game's build gives (qe_program_about in qe/CMakeLists.txt): what the game is, its
// keys and buttons; and its version.
extern const char programAbout[];
extern const char programVersion[];

}  // namespace qei
