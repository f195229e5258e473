// png.h - a PNG encoder of its own, so the generator needs no library: each row takes the
// filter that leaves it smallest, and deflate codes it with the fixed Huffman tables. The same
// pixels give the same bytes on every run and every machine.
#pragma once

#include <cstdint>
#include <vector>

// pixels: rows top to bottom, channels bytes per pixel (3: RGB, 4: RGBA), 8 bits each.
std::vector<uint8_t> encodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels);
