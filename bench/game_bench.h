// What the benchmark files share: the engine session, the scenes and the GL call count.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace bench {

// The backend this benchmark was built for ("GL1" or "GLES3"), which names its every line.
const char* backend();

// ---- game_bench_calls_gl1.cpp: every GL draw call of this process, counted at the GL entry
// points. GL1 only: there each GL 1.x call of the engine and the game reaches the GL library's
// call of its name, and a constant mesh is drawn by one or two calls a copy (its filled faces,
// its lines). On GLES3 the room batches the vertices of many qeDrawFaces calls into one
// glDrawArrays at its flush, so entry points defined here would count neither the calls made
// nor the meshes' share of them.
#ifdef QE_GRAPHICS_GL1
struct DrawCalls {
  long total = 0;   // glBegin, glDrawArrays, glDrawElements, glCallList(s) and the like
  long inMesh = 0;  // of those, made inside qeDrawFaces
  long meshes = 0;  // qeDrawFaces calls: mesh copies asked for
};
void countDrawCalls(bool on);  // clears the count when switched on
DrawCalls drawCalls();
#endif

// ---- game_bench_scene.cpp ----
// Starts the engine with a visible 1024x768 window and the game's frame function; once.
bool engineUp();
// A frame of play in the middle of a late wave: `rocks` small rocks over the field, `shots`
// shots of the player in flight, the saucer crossing, the ship at the centre, shielded so that
// the scene does not end. Without the HUD, the overlay's share of a frame shows.
void buildScene(int rocks, int shots, bool hud = true);
void simulateFrame();  // playUpdate: the frame of play without its drawing
void emptyFrame();     // clear and present only
// The floor's lines: the scene's visible front-face edges, each once, the shots' wire lines and
// the field's outline, in world coordinates; and the play camera's projection times view
// (column-major) that takes them to the screen.
struct FloorLine {
  float a[3], b[3];
};
std::vector<FloorLine> floorLines(float viewProj[16]);
int visibleMeshCopies();  // mesh copies of the scene whose bounding sphere meets the view
// The fast paths of the engine on or off (off: every face drawn and tested the plain way).
void fastPaths(bool on);

// ---- game_bench_floor_gl1.cpp or game_bench_floor_gles3.cpp: the floor, the scene's lines
// (floorLines) gathered once into one array by buildFloor, then drawn by floorFrame in one call
// between clear and present, the cheapest way the backend's GL has.
size_t buildFloor();   // returns the number of line segments
void floorFrame();

// ---- game_bench_process.cpp: the program run as a player runs it ----
std::string binaryDir();
double startupSeconds(const std::string& program, std::string& error,
                      const std::vector<std::string>& args = {});
// Frame intervals are taken from the loop's frames (the engine's own cadence); of those frames,
// presented ones swapped a picture (the title's first, then none while it stays the same).
struct Pacing {
  double meanMs = 0, within1msShare = 0, worstMs = 0, cpuShare = 0;
  long frames = 0, presented = 0;
};
bool titlePacing(double seconds, Pacing& out, std::string& error);
// The program's peak memory in kilobytes, run with the given settings; -1 when it fails.
long peakResidentKb(const std::string& program, const std::map<std::string, std::string>& env,
                    std::string& error, const std::vector<std::string>& args = {});
long gamePeakResidentKb(long frames, std::string& error);

}  // namespace bench
