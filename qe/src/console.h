// The console and the engine's errors (console.cpp): recent lines drawn over the frame, and
// the queued errors the exit check counts.
#pragma once

#include <string>
#include <vector>

namespace qei {

void consoleDraw();            // the recent lines over the frame, called by the loop last
void consoleShutdown();        // forgets the lines and the queued errors, lets its texel go
// A line about the machine the game runs on (its sound device, its assets folder): on the
// console as qePrintf's are, and on standard error after "game: ", where a player or a script
// reads why.
int consoleNotice(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void errorRaise(const char* what);  // queue an engine error (also printed); seen by the exit check
int errorCount();              // errors queued and not yet cleared
void errorsClear();            // forgets them (tests start from none)
// Where the console's text goes in a viewport of width by height pixels: the first row's
// top-left corner, below the top band that games keep for their status row; the glyph cell
// and the font's scale; how many cells fit across and how many rows down (at least one each).
// The newest rows are drawn when there are more than fit.
struct ConsoleLayout {
  int left, top, cellW, cellH, scale, columns, rows;
};
ConsoleLayout consoleLayout(int width, int height);
// One line as the rows it is drawn in, none longer than columns: broken at spaces where it can
// (the spaces at a break are dropped); a word longer than a row is cut where the row ends.
std::vector<std::string> consoleWrap(const std::string& line, int columns);
// Flat text over the frame in the console's font, for the engine's notices: begin sets the
// state (pixels from the viewport's top left, y down) and gives the viewport's size, end puts
// the state back. Text is drawn with a shadow, scale screen pixels to a font pixel.
void overlayBegin(int& width, int& height);
void overlayEnd();
void overlayBox(int x, int y, int w, int h, float alpha);  // a black box of that opacity
void overlayText(const std::string& text, int x, int y, int scale, const float rgb[3]);
int overlayTextWidth(const std::string& text, int scale);
// The 5x8 glyph of a printable ASCII character: a byte per row, top row first, bit 4 the
// leftmost column. Null for any other character (drawn as a blank cell).
const unsigned char* consoleGlyph(char c);
// After a lost context is given back (the page's): what the letters were drawn with is made again.
void consoleContextRestored();

}  // namespace qei
