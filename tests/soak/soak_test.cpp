// A bot plays the game with random input for a long run.
#include <gtest/gtest.h>
