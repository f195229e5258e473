// The sounds: their WAV form, level, length, fades and seamless loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "assets/asset_files.h"

namespace {

assets::Wav load(const std::string& file) {
  assets::Wav w;
  EXPECT_EQ(assets::parseWav(kit::readBytes(assets::committedSound(file)), w), "") << file;
  return w;
}

struct Sound {
  const char* file;
  double minSeconds, maxSeconds;
  bool loops;
};
const Sound kSounds[] = {
    {"fire.wav", 0.05, 0.3, false},                // a short zap
    {"fail.wav", 0.05, 0.5, false},                // "hit": a short crunch
    {"hit.wav", 0.7, 1.5, false},                  // "boom": about a second
    {"hpup.wav", 0.3, 1.5, false},                 // "wave": a rising chime
    {"vic.wav", 1.5, 2.5, false},                  // "lose": about two seconds
    {"Driftmoor6ShortLoop.wav", 8.0, 16.0, true},  // "tune"
    {"snd2.wav", 0.2, 4.0, true},                  // "ufo": the saucer's hum
};

TEST(Sounds, EveryFileIs16BitMonoPcmAt44100WithALengthThatFitsItsUse) {
  for (const std::string& file : assets::kSoundFiles) {
    SCOPED_TRACE(file);
    const Sound* row = std::find_if(std::begin(kSounds), std::end(kSounds), [&](const Sound& s) { return s.file == file; });
    ASSERT_NE(row, std::end(kSounds)) << "no expected length for this sound";
    const Sound& s = *row;
    const auto bytes = kit::readBytes(assets::committedSound(s.file));
    const assets::Wav w = load(s.file);
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.sampleRate, 44100u);
    EXPECT_EQ(w.bitsPerSample, 16);
    EXPECT_EQ(w.blockAlign, 2);
    EXPECT_EQ(w.byteRate, 88200u);
    EXPECT_EQ(w.riffSize + 8, bytes.size());
    EXPECT_GE(w.seconds(), s.minSeconds);
    EXPECT_LE(w.seconds(), s.maxSeconds);
  }
}

// Six channels can sound at once, so each sound peaks at about -16 dBFS, and all at the same
// level: that is the balance the sounds are made to.
TEST(Sounds, EveryPeakSitsAtOneLevelNearMinus16Dbfs) {
  int first = -1;
  for (const Sound& s : kSounds) {
    SCOPED_TRACE(s.file);
    const assets::Wav w = load(s.file);
    ASSERT_FALSE(w.samples.empty());
    const auto [lo, hi] = std::minmax_element(w.samples.begin(), w.samples.end());
    const int peak = std::max(-int(*lo), int(*hi));
    EXPECT_NEAR(20.0 * std::log10(peak / 32768.0), -16.0, 0.5);
    if (first < 0) first = peak;
    EXPECT_NEAR(peak, first, 1) << "louder or quieter than " << kSounds[0].file;
  }
}

// A sound that starts or stops on a large sample clicks. Every sound starts near silence (a
// loop too: its first play starts cold), and each one-shot fades out at its end.
TEST(Sounds, EverySoundStartsInSilenceAndEveryOneShotFadesOut) {
  for (const Sound& s : kSounds) {
    SCOPED_TRACE(s.file);
    const assets::Wav w = load(s.file);
    const size_t n = w.samples.size(), tail = 44100 / 200;  // the last 5 ms
    ASSERT_GT(n, 2 * tail);
    EXPECT_LE(std::abs(w.samples.front()), 300);
    if (s.loops) continue;
    EXPECT_LE(std::abs(w.samples.back()), 100);
    int tailPeak = 0;
    for (size_t i = n - tail; i < n; ++i) tailPeak = std::max(tailPeak, std::abs(int(w.samples[i])));
    EXPECT_LE(tailPeak, 2000) << "not faded out at the end";
  }
}

// The engine repeats a loop from its last sample straight to its first: across that seam the
// wave must move as it does just before and after it, in both its step and its change of step.
TEST(Sounds, LoopsRunOnFromTheirLastSampleIntoTheirFirstWithoutAClick) {
  for (const Sound& s : kSounds) {
    if (!s.loops) continue;
    SCOPED_TRACE(s.file);
    const assets::Wav w = load(s.file);
    const long n = static_cast<long>(w.samples.size()), window = 44100 / 200;  // 5 ms each side
    ASSERT_GT(n, 4 * window);
    auto at = [&](long i) { return double(w.samples[static_cast<size_t>((i % n + n) % n)]); };
    auto step = [&](long i) { return std::fabs(at(i) - at(i - 1)); };              // into sample i
    auto bend = [&](long i) { return std::fabs(at(i + 1) - 2 * at(i) + at(i - 1)); };  // at sample i
    double nearStep = 0, nearBend = 0;
    for (long i = 2; i <= window; ++i) {
      nearStep = std::max({nearStep, step(i), step(-i + 1)});
      nearBend = std::max({nearBend, bend(i), bend(-i)});
    }
    EXPECT_LE(step(0), 1.1 * nearStep);
    EXPECT_LE(bend(-1), 1.1 * nearBend);
    EXPECT_LE(bend(0), 1.1 * nearBend);
  }
}

}  // namespace
