// Where the screens put their pictures, in overlay units: x right, y down, 0..1 over the
// window. The one copy the tests that read the screens go by.
#pragma once

namespace kit {

// A rectangle in overlay units.
struct Box {
  float x0, y0, x1, y1;
};

namespace layout {

// Digits are drawn three to a number, each in a square cell of this side.
constexpr float kDigit = 0.04f;
// The top-left corner of a number of three digits, and the box they fill.
constexpr Box number(float x, float y) { return {x, y, x + 3 * kDigit, y + kDigit}; }

// The title: "continue" lies over the last rows of "logo".
constexpr Box logo{0.385f, 0.425f, 0.625f, 0.485f};
constexpr Box continueImg{0.385f, 0.48f, 0.625f, 0.54f};
// The engine's line about the controls, under the title in the first seconds after start.
constexpr Box controlsHint{0.3f, 0.86f, 0.7f, 0.95f};

// The game-over screen, drawn in this order: the picture, the score label with the final
// score beside it, and "restart" over the lower edges of both.
constexpr Box gameover{0.385f, 0.425f, 0.625f, 0.485f};
constexpr Box scoreLabel{0.36f, 0.47f, 0.52f, 0.51f};
constexpr Box finalScore = number(0.52f, 0.47f);
constexpr Box restart{0.385f, 0.5f, 0.625f, 0.56f};

// Play: three labels in the top band, each with its number right of it.
constexpr Box hudScore{0.0f, 0.0f, 0.16f, 0.04f};
constexpr Box hudWave{0.35f, 0.0f, 0.51f, 0.04f};
constexpr Box hudShips{0.7f, 0.0f, 0.86f, 0.04f};
constexpr Box hudScoreNumber = number(0.16f, 0.0f);
constexpr Box hudWaveNumber = number(0.51f, 0.0f);
constexpr Box hudShipsNumber = number(0.86f, 0.0f);
// The shield notice while the ship is shielded.
constexpr Box shieldNotice{0.4f, 0.8f, 0.64f, 0.86f};

// The ship at rest at the centre, nose up, and its column of the field above and below it,
// where its shots fly (past the top edge they come in at the bottom).
constexpr Box ship{0.48f, 0.47f, 0.52f, 0.53f};
constexpr Box shipColumnAbove{0.48f, 0.065f, 0.52f, 0.46f};
constexpr Box shipColumnBelow{0.48f, 0.54f, 0.52f, 0.935f};

// The black frame's bands around the field.
constexpr Box bandTop{0.0f, 0.0f, 1.0f, 0.065f};
constexpr Box bandLeft{0.0f, 0.065f, 0.174f, 0.935f};
constexpr Box bandRight{0.826f, 0.065f, 1.0f, 0.935f};
constexpr Box bandBottom{0.0f, 0.935f, 1.0f, 1.0f};

}  // namespace layout
}  // namespace kit
