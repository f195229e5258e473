// sounds.cpp - the seven sounds, synthesised from oscillators, noise and envelopes.
//
// The two loops are built to repeat seamlessly: the hum is made only of frequencies that fit
// a whole number of cycles into the loop, and the tune's notes are laid on a circular buffer,
// so a note still sounding at the end carries on at the start.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "assets.h"
#include "random.h"

namespace {

using Buffer = std::vector<double>;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kRate = kSampleRate;
// The game can sound six channels at once (hit, fire, tune or lose, wave, boom and the saucer's
// hum), and the mixer adds them and clamps whatever passes full scale. So every sound is scaled
// to the same peak, a sixth of 95% of full scale (about -16 dBFS): all six at their loudest
// together stay below full scale, with room for the under 1% that converting to a device's
// other rate adds, and the sounds keep the balance they have at equal peaks.
constexpr int kChannelsAtOnce = 6;
constexpr double kPeak = 0.95 / kChannelsAtOnce;  // of full scale

size_t samplesFor(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }
double noteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// A smooth rise from 0 to 1 over [0, span].
double rise(double t, double span) {
  if (t <= 0.0) return 0.0;
  if (t >= span) return 1.0;
  return 0.5 - 0.5 * std::cos(kPi * t / span);
}
// 1 until hold, then a smooth fall to 0 over release.
double fall(double t, double hold, double release) { return 1.0 - rise(t - hold, release); }

void fadeEnds(Buffer& b, double inSeconds, double outSeconds) {
  const size_t in = samplesFor(inSeconds), out = samplesFor(outSeconds);
  for (size_t i = 0; i < b.size(); ++i) {
    if (i < in) b[i] *= rise(static_cast<double>(i), static_cast<double>(in));
    const size_t fromEnd = b.size() - 1 - i;
    if (fromEnd < out) b[i] *= rise(static_cast<double>(fromEnd), static_cast<double>(out));
  }
}

// Soft clipping at the given drive, after scaling the peak to 1: raises the body of a sound
// that a sharp attack would otherwise leave quiet once the peak is normalised.
void saturate(Buffer& b, double drive) {
  double peak = 0.0;
  for (double v : b) peak = std::max(peak, std::fabs(v));
  if (peak <= 0.0) return;
  for (double& v : b) v = std::tanh(drive * v / peak);
}

// One-pole low-pass coefficient for a cutoff in Hz.
double lowpassCoeff(double hz) { return 1.0 - std::exp(-kTwoPi * hz / kRate); }

std::vector<int16_t> toPcm(const Buffer& b) {
  double peak = 0.0;
  for (double v : b) peak = std::max(peak, std::fabs(v));
  const double gain = peak > 0.0 ? 32767.0 * kPeak / peak : 0.0;
  std::vector<int16_t> out(b.size());
  for (size_t i = 0; i < b.size(); ++i) out[i] = static_cast<int16_t>(std::lround(b[i] * gain));
  return out;
}

// ----- one-shots ------------------------------------------------------------------------------

// A bright zap that drops fast in pitch.
Buffer fire() {
  Random rnd(0xf17e);
  Buffer b(samplesFor(0.2));
  double phase = 0.0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = i / kRate;
    const double hz = 210.0 + 1600.0 * std::exp(-t / 0.045);
    phase += kTwoPi * hz / kRate;
    const double tone = std::tanh(2.5 * std::sin(phase)) / std::tanh(2.5);
    const double hiss = rnd.signedUnit() * std::exp(-t / 0.015);
    b[i] = (tone + 0.15 * hiss) * std::exp(-t / 0.07);
  }
  fadeEnds(b, 0.0015, 0.02);
  return b;
}

// A rock breaking: gritty held noise that coarsens as it fades, over a short thump.
Buffer crunch() {
  Random rnd(0xc0c0);
  Buffer b(samplesFor(0.28));
  double hold = 0.0, holdPhase = 1.0, smooth = 0.0, thumpPhase = 0.0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = i / kRate;
    holdPhase += (350.0 + 6000.0 * std::exp(-t / 0.05)) / kRate;
    if (holdPhase >= 1.0) {
      holdPhase -= 1.0;
      hold = rnd.signedUnit();
    }
    smooth += lowpassCoeff(900.0 + 5000.0 * std::exp(-t / 0.06)) * (hold - smooth);
    thumpPhase += kTwoPi * (55.0 + 110.0 * std::exp(-t / 0.03)) / kRate;
    b[i] = smooth * std::exp(-t / 0.065) + 0.7 * std::sin(thumpPhase) * std::exp(-t / 0.05);
  }
  saturate(b, 1.8);
  fadeEnds(b, 0.001, 0.025);
  return b;
}

// An explosion: a crack, then rumbling noise whose brightness dies away, over a falling sub.
Buffer explosion() {
  Random rnd(0xb00b);
  Buffer b(samplesFor(1.1));
  double lp1 = 0.0, lp2 = 0.0, subPhase = 0.0, prevNoise = 0.0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = i / kRate;
    const double noise = rnd.signedUnit();
    const double k = lowpassCoeff(120.0 + 2600.0 * std::exp(-t / 0.22));
    lp1 += k * (noise - lp1);
    lp2 += k * (lp1 - lp2);
    const double crack = (noise - prevNoise) * std::exp(-t / 0.012);
    prevNoise = noise;
    subPhase += kTwoPi * (28.0 + 45.0 * std::exp(-t / 0.2)) / kRate;
    const double rumble = 3.0 * lp2 * (std::exp(-t / 0.35) + 0.35 * std::exp(-t / 1.0));
    b[i] = rumble + 0.1 * crack + 0.6 * std::sin(subPhase) * std::exp(-t / 0.4);
  }
  saturate(b, 2.5);
  fadeEnds(b, 0.002, 0.08);
  return b;
}

// A bell-like note: a few partials that fade at their own speed.
void addBell(Buffer& b, double start, double hz, double level) {
  const size_t from = samplesFor(start);
  for (size_t i = from; i < b.size(); ++i) {
    const double t = (i - from) / kRate;
    const double v = std::sin(kTwoPi * hz * t) * std::exp(-t / 0.45) +
                     0.35 * std::sin(kTwoPi * 2.0 * hz * t) * std::exp(-t / 0.22) +
                     0.12 * std::sin(kTwoPi * 3.01 * hz * t) * std::exp(-t / 0.1);
    b[i] += level * rise(t, 0.003) * v;
  }
}

// A new wave: a rising major arpeggio of bells.
Buffer chime() {
  Buffer b(samplesFor(1.0));
  const double notes[] = {72, 76, 79, 84};
  for (int n = 0; n < 4; ++n) addBell(b, 0.08 * n, noteHz(notes[n]), 0.7 + 0.1 * n);
  fadeEnds(b, 0.001, 0.12);
  return b;
}

// The game is lost: a slow minor descent ending on a long note that sags and fades.
Buffer lament() {
  Buffer b(samplesFor(2.0));
  struct Note {
    double start, length, midi;
  };
  const Note notes[] = {{0.0, 0.24, 64}, {0.25, 0.24, 62}, {0.5, 0.24, 60}, {0.75, 0.24, 59}, {1.0, 0.95, 57}};
  for (const Note& n : notes) {
    const bool last = &n == &notes[4];
    double phase = 0.0;
    const size_t from = samplesFor(n.start);
    for (size_t i = from; i < b.size(); ++i) {
      const double t = (i - from) / kRate;
      double midi = n.midi;
      if (last) midi += 0.12 * std::sin(kTwoPi * 5.5 * t) * rise(t, 0.3) - 1.0 * rise(t - 0.35, 0.6);
      phase += kTwoPi * noteHz(midi) / kRate;
      const double tone = std::tanh(0.9 * std::sin(phase)) + 0.2 * std::sin(2.0 * phase);
      const double env = rise(t, 0.015) * fall(t, n.length - 0.06, 0.06) * (last ? std::exp(-t / 1.1) : 0.85);
      b[i] += 0.6 * tone * env;
    }
  }
  fadeEnds(b, 0.001, 0.15);
  return b;
}

// ----- loops ----------------------------------------------------------------------------------

// sin of 2 pi * cycles * n / length, exact at every repeat of the loop.
double loopSin(uint64_t cycles, uint64_t n, uint64_t length, double offset = 0.0) {
  return std::sin(kTwoPi * static_cast<double>((cycles * n) % length) / length + offset);
}

// The saucer: a buzzy hum whose pitch warbles six times a second, one second long.
Buffer saucerHum() {
  const uint64_t n = kSampleRate;  // one second: every frequency below is whole hertz
  Buffer b(n);
  for (uint64_t i = 0; i < n; ++i) {
    const double warble = loopSin(6, i, n);
    const double p1 = kTwoPi * static_cast<double>((180 * i) % n) / n + 4.0 * warble;
    const double p2 = kTwoPi * static_cast<double>((271 * i) % n) / n - 3.0 * warble;
    const double low = std::sin(p1) + 0.45 * std::sin(2 * p1) + 0.25 * std::sin(3 * p1) + 0.1 * std::sin(5 * p1);
    const double high = std::sin(p2) + 0.2 * std::sin(2 * p2);
    b[i] = (low + 0.35 * high) * (0.8 + 0.2 * loopSin(12, i, n));
  }
  return b;
}

// The tune: four bars at 90 beats a minute, A minor - F - C - G, with pad, bass, lead and a
// soft beat; 16 beats of 2/3 s make 10 2/3 s, exactly 470400 samples.
constexpr double kBeat = 60.0 / 90.0;
constexpr int kBeats = 16;

void addCircular(Buffer& loop, double startBeat, const Buffer& note) {
  const size_t from = samplesFor(startBeat * kBeat);
  for (size_t i = 0; i < note.size(); ++i) loop[(from + i) % loop.size()] += note[i];
}

Buffer padNote(double midi, double beats) {
  const double hold = beats * kBeat, release = 0.6;
  Buffer b(samplesFor(hold + release));
  const double hz = noteHz(midi);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = i / kRate;
    double v = 0.0;
    for (double detune : {0.9985, 1.0015}) {
      const double p = kTwoPi * hz * detune * t;
      v += std::sin(p) + 0.3 * std::sin(2 * p) + 0.12 * std::sin(3 * p);
    }
    b[i] = v * rise(t, 0.35) * fall(t, hold, release);
  }
  return b;
}

Buffer bassNote(double midi, double beats) {
  const double hold = beats * kBeat - 0.04, release = 0.04;
  Buffer b(samplesFor(hold + release));
  const double hz = noteHz(midi);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = i / kRate;
    const double p = kTwoPi * hz * t;
    const double v = std::sin(p) + 0.45 * std::sin(2 * p) + 0.15 * std::sin(3 * p);
    b[i] = v * rise(t, 0.006) * (0.55 + 0.45 * std::exp(-t / 0.25)) * fall(t, hold, release);
  }
  return b;
}

Buffer leadNote(double midi, double beats) {
  const double hold = beats * kBeat - 0.05, release = 0.25;
  Buffer b(samplesFor(hold + release));
  double phase = 0.0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = i / kRate;
    const double vibrato = 0.1 * std::sin(kTwoPi * 5.0 * t) * rise(t - 0.2, 0.3);
    phase += kTwoPi * noteHz(midi + vibrato) / kRate;
    const double v = std::sin(phase) + 0.18 * std::sin(2 * phase) + 0.06 * std::sin(3 * phase);
    b[i] = v * rise(t, 0.03) * (0.7 + 0.3 * std::exp(-t / 0.3)) * fall(t, hold, release);
  }
  return b;
}

Buffer kick() {
  Buffer b(samplesFor(0.3));
  double phase = 0.0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = i / kRate;
    phase += kTwoPi * (45.0 + 70.0 * std::exp(-t / 0.035)) / kRate;
    b[i] = std::sin(phase) * rise(t, 0.002) * std::exp(-t / 0.09) * fall(t, 0.25, 0.05);
  }
  return b;
}

Buffer hat(Random& rnd) {
  Buffer b(samplesFor(0.06));
  double prev = 0.0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = i / kRate, noise = rnd.signedUnit();
    b[i] = (noise - prev) * rise(t, 0.001) * std::exp(-t / 0.015) * fall(t, 0.05, 0.01);
    prev = noise;
  }
  return b;
}

Buffer scaled(Buffer b, double gain) {
  for (double& v : b) v *= gain;
  return b;
}

Buffer tune() {
  Buffer loop(samplesFor(kBeats * kBeat));

  // One chord a bar; the voicings move by steps, and G leads back to A minor at the loop.
  struct Chord {
    double root, notes[3];
  };
  const Chord chords[4] = {{45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}};
  // Bass rhythm per bar: (beat, length, interval above the root).
  const double bassRhythm[][3] = {{0, 1.5, 0}, {1.5, 0.5, 0}, {2, 1, 0}, {3, 0.5, 7}, {3.5, 0.5, 12}};
  for (int bar = 0; bar < 4; ++bar) {
    const Chord& c = chords[bar];
    for (double m : c.notes) addCircular(loop, bar * 4.0, scaled(padNote(m, 4.0), 0.055));
    for (const auto& r : bassRhythm) addCircular(loop, bar * 4.0 + r[0], scaled(bassNote(c.root + r[2], r[1]), 0.3));
  }

  // The lead, with two echoes three quarters of a beat apart.
  struct Note {
    double beat, length, midi;
  };
  const Note melody[] = {
      {0, 1, 69},  {1, 1, 72},  {2, 1.5, 76}, {3.5, 0.5, 74},   // A minor
      {4, 2, 72},  {6, 1, 69},  {7, 1, 72},                     // F
      {8, 1, 67},  {9, 1, 72},  {10, 1, 76},  {11, 1, 79},      // C
      {12, 3, 74}, {15, 1, 71},                                 // G, back to A
  };
  for (const Note& n : melody) {
    const Buffer note = leadNote(n.midi, n.length);
    addCircular(loop, n.beat, scaled(note, 0.22));
    addCircular(loop, n.beat + 0.75, scaled(note, 0.07));
    addCircular(loop, n.beat + 1.5, scaled(note, 0.025));
  }

  Random rnd(0x7a7a);
  const Buffer thump = scaled(kick(), 0.45);
  for (int beat = 0; beat < kBeats; beat += 2) addCircular(loop, beat, thump);
  for (int beat = 0; beat < kBeats; ++beat) addCircular(loop, beat + 0.5, scaled(hat(rnd), 0.08));

  // The first play starts cold at sample 0, where the last bar's tails are still sounding: turn
  // the loop by under 2 ms so that it starts where the wave is closest to silence.
  size_t quietest = 0;
  for (size_t i = 1; i < samplesFor(0.002); ++i) {
    if (std::fabs(loop[i]) < std::fabs(loop[quietest])) quietest = i;
  }
  std::rotate(loop.begin(), loop.begin() + static_cast<long>(quietest), loop.end());
  return loop;
}

}  // namespace

std::vector<SoundAsset> makeSounds() {
  return {
      {"fire.wav", toPcm(fire()), false},
      {"fail.wav", toPcm(crunch()), false},           // "hit": a rock breaks
      {"hit.wav", toPcm(explosion()), false},         // "boom": the ship or the saucer
      {"hpup.wav", toPcm(chime()), false},            // "wave"
      {"vic.wav", toPcm(lament()), false},            // "lose"
      {"Driftmoor6ShortLoop.wav", toPcm(tune()), true},
      {"snd2.wav", toPcm(saucerHum()), true},         // "ufo"
  };
}

namespace {
void put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

std::vector<uint8_t> encodeWav(const std::vector<int16_t>& samples) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  put(out, 36 + dataBytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(out, 16, 4);              // fmt chunk size
  put(out, 1, 2);               // PCM
  put(out, 1, 2);               // mono
  put(out, kSampleRate, 4);
  put(out, kSampleRate * 2, 4); // bytes per second
  put(out, 2, 2);               // bytes per frame
  put(out, 16, 2);              // bits per sample
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put(out, dataBytes, 4);
  for (int16_t s : samples) put(out, static_cast<uint16_t>(s), 2);
  return out;
}
