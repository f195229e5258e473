// Flat drawing over the window in overlay units (x right, y down, 0..1).
#pragma once

void drawImageSmall(float x, float y, const char* name);  // 0.16 x 0.04
void drawImageLarge(float x, float y, const char* name);  // 0.24 x 0.06
void drawNumber(float x, float y, int n);                 // three digits, 0.04 x 0.04 each
void drawHudFrame();                                      // black bands around the field

// The cell of digit d in the "num" strip (8 columns, 2 rows): 0-7 in row 0, 8 and 9 in row 1.
// A negative digit (lives at -1 in the frame the last ship is lost) shows as 0.
struct DigitCell {
  int column, row;
};
DigitCell digitCell(int d);
// The three digits drawn for n, hundreds first, with C++ truncation: only the last three show.
void numberDigits(int n, int digits[3]);
