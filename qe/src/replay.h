// Record and replay (replay.cpp). The loop opens a recording at start-up, ends each frame with
// its step, and feeds a replay's buttons at the start of their frames.
#pragma once

#include <cstddef>
#include <string>

#include "files.h"
#include "settings.h"

namespace qei {

// The most a recording holds and a replay reads: 1 GB, some 120 hours at 60 frames a second
// (a frame's line is some 35 bytes, more with its buttons).
constexpr size_t kRecordingCap = size_t(1) << 30;

// Reads a session file written by recordOpen into the replay fields of out.
int replayRead(const char* path, Settings& out, std::string& error);
// The same from the file's text (the fuzzers' way in); name is the file's, for the message.
int replayParse(const std::string& name, const char* text, size_t size, Settings& out,
                std::string& error);
// Negative when it cannot write there: not a regular or new file, or keep (the file being
// replayed), which is left as it was.
// A recording holds at most cap bytes (what a replay reads): the frame that would pass it is
// not written, the file is closed with its closing line, and recordStep says so.
int recordOpen(const std::string& path, std::string& error, const FileIdentity* keep = nullptr,
               size_t cap = kRecordingCap);
// One frame shown paused after the frames written so far, the controls shown or the pause
// notice: a stretch of them becomes one line, written once it ends.
void recordPaused(bool controls);
// Ends the frame: its buttons, then its step. Negative, the recording closed and error set,
// when the file could not take them.
int recordStep(double seconds, std::string& error);
// Writes the closing line and closes the file; negative with error set when either failed
// (nothing done without a recording). Shutdown calls it too.
int recordClose(std::string* error = nullptr);
// Starts or ends a replay (the loop does both). While one runs only its own buttons count.
void replayBegin(bool on);
void replayFeed(int button, bool down);  // a recorded button, through the input path
// Every button event passes here first: noted while recording; false when it must be dropped.
bool replayButtonEvent(int button, bool down);

}  // namespace qei
