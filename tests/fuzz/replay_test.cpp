#include <gtest/gtest.h>

#include "fuzz_paths.h"
