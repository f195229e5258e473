// png.cpp - row filters, a greedy LZ77 over a 32 KiB window, and deflate's fixed codes.
#include "png.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The register starts at all ones and is inverted at the end, so no input at all gives 0.
uint32_t crc32(const uint8_t* data, size_t n) {
  uint32_t crc = 0xffffffffu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial is
    // mixed in without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put32be(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The length counts the data alone while the CRC covers type and data, hence the joined body.
// Empty data still makes a 12-byte chunk.
void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  put32be(png, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  put32be(png, crc32(body.data(), body.size()));
}

// Ties go to a, then b, then c, the order a decoder repeats. With a = 10, b = 20, c = 15, p is 15
// and c wins at distance 0.
int paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Each row with the filter whose bytes, read as signed, add up smallest: the usual guess at
// what deflate codes best.
std::vector<uint8_t> filterRows(int width, int height, int bpp, const std::vector<uint8_t>& px) {
  const size_t stride = static_cast<size_t>(width) * bpp;
  std::vector<uint8_t> out, row(stride), best;
  const std::vector<uint8_t> zeros(stride, 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* cur = &px[y * stride];
    // The row above the first one counts as all zeros.
    const uint8_t* up = y > 0 ? &px[(y - 1) * stride] : zeros.data();
    long bestCost = -1;
    int bestType = 0;
    for (int type = 0; type < 5; ++type) {
      long cost = 0;
      for (size_t i = 0; i < stride; ++i) {
        // a is the same channel one pixel to the left, 0 in the first pixel. Predictions use
        // unfiltered bytes, which a decoder has already restored when it needs them.
        const int a = i >= static_cast<size_t>(bpp) ? cur[i - bpp] : 0, b = up[i];
        const int c = i >= static_cast<size_t>(bpp) ? up[i - bpp] : 0;
        const int pred = type == 0 ? 0 : type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : paeth(a, b, c);
        // The difference wraps modulo 256: 5 - 250 is stored as 11, and adding 250 again gives 5.
        row[i] = static_cast<uint8_t>(cur[i] - pred);
        cost += std::abs(static_cast<int8_t>(row[i]));
      }
      // Strictly smaller, so a tie keeps the lower filter number.
      if (bestCost < 0 || cost < bestCost) {
        bestCost = cost;
        bestType = type;
        best = row;
      }
    }
    out.push_back(static_cast<uint8_t>(bestType));
    out.insert(out.end(), best.begin(), best.end());
  }
  return out;
}

class BitWriter {
 public:
  // Extra bits and headers go least significant bit first...
  void bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) put((value >> i) & 1u);
  }
  // ...Huffman codes most significant bit first.
  void code(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) put((value >> i) & 1u);
  }
  // Pads the last byte with zero bits. The pending bits are not cleared, so call this once, after
  // all output.
  std::vector<uint8_t> finish() {
    if (used_) out_.push_back(acc_);
    return out_;
  }

 private:
  void put(uint32_t bit) {
    acc_ |= static_cast<uint8_t>(bit << used_);
    if (++used_ == 8) {
      out_.push_back(acc_);
      acc_ = 0;
      used_ = 0;
    }
  }
  std::vector<uint8_t> out_;
  uint8_t acc_ = 0;
  int used_ = 0;
};

// v is 0 to 255 for a byte, 256 for the end of the block, and from 257 for a match length.
void literal(BitWriter& w, int v) {
  if (v < 144) w.code(0x30 + v, 8);
  else if (v < 256) w.code(0x190 + v - 144, 9);
  else if (v < 280) w.code(v - 256, 7);
  else w.code(0xc0 + v - 280, 8);
}

constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                               33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void match(BitWriter& w, int length, int distance) {
  // Length 20 stops at base 19, l = 12: symbol 269, then 1 in two extra bits. Length 258 has an
  // entry of its own without extra bits.
  int l = 28;
  while (kLengthBase[l] > length) --l;
  literal(w, 257 + l);
  w.bits(static_cast<uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
  // Distance 100 stops at base 97, d = 13: five code bits, then 3 in five extra bits.
  int d = 29;
  while (kDistBase[d] > distance) --d;
  w.code(static_cast<uint32_t>(d), 5);
  w.bits(static_cast<uint32_t>(distance - kDistBase[d]), kDistExtra[d]);
}

// zlib around one fixed-code deflate block.
std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& data) {
  constexpr int kWindow = 32768, kMinMatch = 3, kMaxMatch = 258, kChain = 128;
  constexpr int kHashSize = 1 << 15;
  // head holds the newest position for each hash and prev the one before it, so chains run
  // strictly backwards and end at -1.
  std::vector<int> head(kHashSize, -1), prev(data.size(), -1);
  // Reads three bytes, so callers first check that they exist. Different triples can share a hash;
  // the byte comparison below sorts them out.
  auto hashAt = [&](size_t i) {
    return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & (kHashSize - 1);
  };
  auto insert = [&](size_t i) {
    if (i + kMinMatch > data.size()) return;
    const int h = hashAt(i);
    prev[i] = head[h];
    head[h] = static_cast<int>(i);
  };
  BitWriter w;
  w.bits(1, 1);  // the last block
  w.bits(1, 2);  // fixed Huffman codes
  for (size_t i = 0; i < data.size();) {
    int bestLen = 0, bestDist = 0;
    if (i + kMinMatch <= data.size()) {
      const int limit = static_cast<int>(std::min<size_t>(kMaxMatch, data.size() - i));
      int candidate = head[hashAt(i)];
      for (int tries = 0; candidate >= 0 && tries < kChain; ++tries, candidate = prev[candidate]) {
        const int dist = static_cast<int>(i) - candidate;
        // Older candidates lie only farther back, so the search can stop here.
        if (dist > kWindow) break;
        // The match may run past i into the bytes it produces: in a run of one value, distance 1
        // covers up to 258 bytes.
        int len = 0;
        while (len < limit && data[candidate + len] == data[i + len]) ++len;
        // At equal length the nearer match stays, which never needs more distance bits.
        if (len > bestLen) {
          bestLen = len;
          bestDist = dist;
          if (len == limit) break;
        }
      }
    }
    if (bestLen >= kMinMatch) {
      match(w, bestLen, bestDist);
      // Positions inside the match are entered too, so later matches can start there. This follows
      // the search, so i never finds itself.
      for (int k = 0; k < bestLen; ++k) insert(i + k);
      i += bestLen;
    } else {
      literal(w, data[i]);
      insert(i);
      ++i;
    }
  }
  literal(w, 256);  // end of block
  std::vector<uint8_t> z = {0x78, 0x01};
  const std::vector<uint8_t> body = w.finish();
  z.insert(z.end(), body.begin(), body.end());
  // Adler-32 of the uncompressed data, stored high byte first, unlike the deflate bits.
  uint32_t a = 1, b = 0;
  for (uint8_t v : data) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  put32be(z, (b << 16) | a);
  return z;
}

}  // namespace

// pixels must hold width * height * channels bytes.
std::vector<uint8_t> encodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> ihdr;
  put32be(ihdr, static_cast<uint32_t>(width));
  put32be(ihdr, static_cast<uint32_t>(height));
  // 8 bits per channel, colour type 2 (RGB) or 6 (RGBA), deflate, adaptive filters, no interlace.
  ihdr.insert(ihdr.end(), {8, static_cast<uint8_t>(channels == 4 ? 6 : 2), 0, 0, 0});
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", zlibCompress(filterRows(width, height, channels, pixels)));
  chunk(png, "IEND", {});
  return png;
}
