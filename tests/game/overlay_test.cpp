// Numbers on the overlay: which three digits a value shows and where each sits in the strip.
#include <gtest/gtest.h>

#include "overlay/overlay.h"

namespace {

struct NumberCase {
  const char* name;
  int n;
  int digits[3];
  DigitCell cells[3];
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

const NumberCase numberCases[] = {
    {"ZeroShowsThreeZeros", 0, {0, 0, 0}, {{0, 0}, {0, 0}, {0, 0}}},
    {"SevenIsTheLastCellOfTheTopRow", 7, {0, 0, 7}, {{0, 0}, {0, 0}, {7, 0}}},
    {"EightStartsTheBottomRow", 8, {0, 0, 8}, {{0, 0}, {0, 0}, {0, 1}}},
    {"NineIsSecondInTheBottomRow", 9, {0, 0, 9}, {{0, 0}, {0, 0}, {1, 1}}},
    {"TwelveHasALeadingZero", 12, {0, 1, 2}, {{0, 0}, {1, 0}, {2, 0}}},
    {"SevenEightyNine", 789, {7, 8, 9}, {{7, 0}, {0, 1}, {1, 1}}},
    {"OnlyTheLastThreeDigitsOf1234", 1234, {2, 3, 4}, {{2, 0}, {3, 0}, {4, 0}}},
    {"ThousandShowsZeros", 1000, {0, 0, 0}, {{0, 0}, {0, 0}, {0, 0}}},
    // Lives read -1 in the frame the last ship is lost; the negative digit shows as 0.
    {"MinusOneShowsZeros", -1, {0, 0, -1}, {{0, 0}, {0, 0}, {0, 0}}},
    {"NegativeDigitsAllShowAsZero", -987, {-9, -8, -7}, {{0, 0}, {0, 0}, {0, 0}}},
};

class NumberDigits : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberDigits, DigitsAndCells) {
  const NumberCase& c = GetParam();
  int digits[3];
  numberDigits(c.n, digits);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(digits[i], c.digits[i]) << "digit " << i;
    DigitCell cell = digitCell(digits[i]);
    EXPECT_EQ(cell.column, c.cells[i].column) << "digit " << i;
    EXPECT_EQ(cell.row, c.cells[i].row) << "digit " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Numbers, NumberDigits, ::testing::ValuesIn(numberCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
