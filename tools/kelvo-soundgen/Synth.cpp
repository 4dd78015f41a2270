/*
 * Builds each sound by adding oscillator tones and noise bursts into a stereo float buffer, which
 * is then levelled, softly clipped and faded into Pcm. Effects are fixed recipes chosen by name,
 * while tunes are laid out bar by bar from tables and a seeded random walk. Randomness comes from
 * generators with explicit seeds, not from the clock or a shared state. Layers simply sum, so a
 * recipe may overlap them freely and leave the final level to the conversion.
 */
#include "tools/kelvo-soundgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace soundgen {

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Small deterministic noise source (xorshift), so every run writes the same files.
struct Noise {
  // Must never be 0: xorshift maps 0 to itself and the noise would stick at -1. Hence seed 0
  // becomes 1.
  uint32_t s;
  explicit Noise(uint32_t seed) : s(seed ? seed : 1) {}
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // Maps the 32-bit state to -1..1. Seed 1 first steps to 270369, which gives about -0.9999.
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
  }
};

// Equal temperament: note 69 is 440 Hz and 12 notes double it, so 81 is 880 Hz. Fractions are
// allowed.
double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

struct Buffer {
  std::vector<float> l, r;
  // r takes its size from l, which works because l is declared first and so initialised first.
  explicit Buffer(double seconds) : l(static_cast<size_t>(seconds * kRate)), r(l.size()) {}
  void Add(size_t i, float v, float pan = 0.0f) {
    // Samples past the end are dropped, so a recipe may let a tail run beyond its clip.
    if (i >= l.size()) return;
    // Pan -1..1 only turns down the far side: 0.4 leaves the right at full level and the left at
    // 0.6. Centre plays both at full.
    l[i] += v * (1.0f - std::max(0.0f, pan));
    r[i] += v * (1.0f + std::min(0.0f, pan));
  }
  Pcm ToPcm(float gain) const {
    Pcm p;
    p.rate = kRate;
    p.channels = 2;
    p.samples.resize(l.size() * 2);
    float peak = 1e-6f;
    for (size_t i = 0; i < l.size(); ++i) peak = std::max({peak, std::fabs(l[i]), std::fabs(r[i])});
    // Only mixes peaking above 1 are scaled down; quieter ones keep their level times gain. With
    // peak 2 and gain 0.8, k is 0.4, so the loudest sample reaches tanh(0.8), about 0.66.
    const float k = gain / std::max(1.0f, peak);
    for (size_t i = 0; i < l.size(); ++i) {
      // Short fades at both ends keep the clip free of clicks.
      float edge = std::min({1.0f, static_cast<float>(i) / 64.0f,
                             static_cast<float>(l.size() - i) / 256.0f});
      p.samples[2 * i] = std::tanh(l[i] * k) * edge;
      p.samples[2 * i + 1] = std::tanh(r[i] * k) * edge;
    }
    return p;
  }
};

enum class Wave { Sine, Square, Triangle, Saw };

// Phase counts cycles, not radians, and only its fraction matters, so it may grow without
// wrapping. Square (0.6) and saw (0.5) peak lower than sine and triangle (1.0).
float Osc(Wave w, double phase) {
  double f = phase - std::floor(phase);
  switch (w) {
    case Wave::Sine: return static_cast<float>(std::sin(2 * kPi * f));
    case Wave::Square: return f < 0.5 ? 0.6f : -0.6f;
    case Wave::Triangle: return static_cast<float>(4 * std::fabs(f - 0.5) - 1);
    case Wave::Saw: return static_cast<float>(2 * f - 1) * 0.5f;
  }
  return 0;
}

// A tone whose pitch glides from f0 to f1, with attack and exponential decay.
void Tone(Buffer& b, double start, double dur, double f0, double f1, Wave w, float amp,
          double decay = 6.0, double attack = 0.004, float pan = 0.0f) {
  const size_t s0 = static_cast<size_t>(start * kRate);
  const size_t n = static_cast<size_t>(dur * kRate);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = f0 + (f1 - f0) * (t / dur);
    // Summing f per sample keeps the glide true. Using f * t as the phase would make the pitch
    // move twice as fast as f0 to f1 asks.
    phase += f / kRate;
    // Decay runs from t = 0, under the linear attack. There is no release: the tone stops at dur
    // with exp(-decay * dur) left, about 0.03 for decay 30 over 0.12 s.
    double env = std::min(1.0, t / attack) * std::exp(-decay * t);
    b.Add(s0 + i, static_cast<float>(env) * amp * Osc(w, phase), pan);
  }
}

// A bell: a few inharmonic partials.
void Bell(Buffer& b, double start, double f, float amp, double dur = 0.8, float pan = 0.0f) {
  // Pairs of frequency ratio and relative loudness.
  const double partials[][2] = {{1.0, 1.0}, {2.0, 0.5}, {2.76, 0.3}, {5.4, 0.15}};
  // Adding the ratio to the decay makes high partials die sooner: 5 for the fundamental, 9.4 for
  // the top one.
  for (auto& p : partials) Tone(b, start, dur, f * p[0], f * p[0], Wave::Sine, amp * static_cast<float>(p[1]), 4.0 + p[0], 0.002, pan);
}

// Filtered noise burst (one-pole low-pass, cutoff 0..1).
void NoiseBurst(Buffer& b, double start, double dur, float amp, double cutoff, double decay, uint32_t seed, float pan = 0.0f) {
  Noise nz(seed);
  const size_t s0 = static_cast<size_t>(start * kRate);
  const size_t n = static_cast<size_t>(dur * kRate);
  float y = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    // Moves y by the fraction `cutoff` towards the new noise value: 1 passes the noise unchanged,
    // small values make it duller and also quieter.
    y += static_cast<float>(cutoff) * (nz.Next() - y);
    b.Add(s0 + i, y * amp * static_cast<float>(std::exp(-decay * t)), pan);
  }
}

// The Buffer length in each branch is the clip length. A name without a branch ends in the throw
// at the bottom.
Pcm Effect(const std::string& name) {
  if (name == "ButtonOn") {
    Buffer b(0.12);
    Tone(b, 0, 0.12, 880, 1320, Wave::Sine, 0.8f, 30);
    Tone(b, 0, 0.12, 1760, 2640, Wave::Sine, 0.2f, 40);
    return b.ToPcm(0.7f);
  }
  if (name == "ButtonBack") {
    Buffer b(0.14);
    Tone(b, 0, 0.14, 700, 420, Wave::Sine, 0.8f, 25);
    return b.ToPcm(0.7f);
  }
  if (name == "BallHit") {
    Buffer b(0.18);
    NoiseBurst(b, 0, 0.05, 0.9f, 0.6, 80, 7);
    Tone(b, 0, 0.18, 320, 160, Wave::Sine, 0.9f, 28, 0.001);
    Tone(b, 0, 0.06, 1900, 1700, Wave::Triangle, 0.25f, 60, 0.001);
    return b.ToPcm(0.85f);
  }
  if (name == "BallCupIn") {
    Buffer b(0.7);
    Tone(b, 0, 0.25, 200, 120, Wave::Sine, 1.0f, 18, 0.001);
    NoiseBurst(b, 0, 0.04, 0.6f, 0.4, 90, 11);
    // Four knocks 0.09 s apart, from 0.12 s on, each lower and weaker: 900, 840, 780, 720 Hz at
    // 0.35, 0.175, 0.117, 0.0875.
    for (int k = 0; k < 4; ++k)
      Tone(b, 0.12 + 0.09 * k, 0.1, 900 - 60 * k, 860 - 60 * k, Wave::Triangle, 0.35f / (1 + k), 35, 0.001);
    return b.ToPcm(0.85f);
  }
  if (name == "OB") {
    Buffer b(0.6);
    Tone(b, 0, 0.3, 520, 390, Wave::Square, 0.5f, 3);
    // Starts 0.02 s before the first tone ends, at the pitch that one has reached, so the two join
    // without a gap.
    Tone(b, 0.28, 0.32, 390, 260, Wave::Square, 0.5f, 4);
    return b.ToPcm(0.6f);
  }
  if (name == "ClearStar1" || name == "ClearStar2" || name == "ClearStar3") {
    // Notes C, E and G of one major chord, so the three stars climb through it.
    const double note = name == "ClearStar1" ? 84 : name == "ClearStar2" ? 88 : 91;
    Buffer b(0.9);
    Bell(b, 0, Midi(note), 0.8f, 0.9);
    Tone(b, 0, 0.05, Midi(note + 12), Midi(note + 19), Wave::Sine, 0.2f, 30);
    return b.ToPcm(0.75f);
  }
  if (name == "GameOver") {
    Buffer b(1.8);
    const double notes[] = {67, 63, 60, 55};
    // The first three notes last 0.35 s at 0.3 s spacing and overlap slightly. The last fills 0.9
    // to 1.8 s and sags 3 per cent in pitch.
    for (int k = 0; k < 4; ++k)
      Tone(b, 0.3 * k, k == 3 ? 0.9 : 0.35, Midi(notes[k]), Midi(notes[k]) * (k == 3 ? 0.97 : 1.0), Wave::Triangle, 0.7f, k == 3 ? 2.5 : 5);
    return b.ToPcm(0.7f);
  }
  if (name == "TreasureBoxOpen") {
    Buffer b(0.9);
    Tone(b, 0, 0.3, 140, 260, Wave::Saw, 0.4f, 6, 0.02);
    NoiseBurst(b, 0, 0.25, 0.25f, 0.15, 10, 23);
    // The fifth bell starts at 0.58 s and would ring to 1.08 s; Buffer::Add cuts it at 0.9 s.
    for (int k = 0; k < 5; ++k) Bell(b, 0.3 + 0.07 * k, Midi(84 + 3 * k), 0.35f, 0.5, (k % 2 ? 0.4f : -0.4f));
    return b.ToPcm(0.75f);
  }
  if (name == "TreasureParticle") {
    Buffer b(0.7);
    Noise nz(41);
    for (int k = 0; k < 9; ++k) {
      // The + 1 shifts the noise to 0..2, so the jitter is 0 to 0.04 s and the start can't go
      // negative, which the cast to size_t in Tone needs.
      double at = 0.06 * k + 0.02 * (nz.Next() + 1);
      Bell(b, at, Midi(96 + 5 * std::floor((nz.Next() + 1) * 2)), 0.25f, 0.3, nz.Next() * 0.7f);
    }
    return b.ToPcm(0.6f);
  }
  if (name == "ClearParticle1" || name == "ClearParticle2" || name == "ClearParticle3") {
    // The digit 1..3 sets whistle pitch, burst brightness, seeds and pan: (v - 2) * 0.5 puts the
    // main burst left, centre or right.
    const int v = name.back() - '0';
    Buffer b(1.0);
    Tone(b, 0, 0.25, 300 + 100 * v, 1500 + 300 * v, Wave::Sine, 0.2f, 4, 0.01);  // rising whistle
    NoiseBurst(b, 0.25, 0.6, 0.9f, 0.35 + 0.1 * v, 7, 100u + static_cast<uint32_t>(v), (v - 2) * 0.5f);
    Noise nz(200u + static_cast<uint32_t>(v));
    for (int k = 0; k < 6; ++k) NoiseBurst(b, 0.35 + 0.08 * k + 0.03 * nz.Next(), 0.05, 0.3f, 0.9, 60, 300u + static_cast<uint32_t>(k), nz.Next());
    return b.ToPcm(0.8f);
  }
  if (name == "ButtonUp") {
    Buffer b(0.3);
    const double notes[] = {72, 76, 79, 84};
    for (int k = 0; k < 4; ++k) Tone(b, 0.05 * k, 0.12, Midi(notes[k]), Midi(notes[k]), Wave::Sine, 0.6f, 18);
    return b.ToPcm(0.7f);
  }
  if (name == "Ti") {
    Buffer b(0.06);
    Tone(b, 0, 0.06, 1600, 1600, Wave::Sine, 0.8f, 70, 0.001);
    return b.ToPcm(0.6f);
  }
  throw std::invalid_argument("unknown effect " + name);
}

}  // namespace

// Each name here needs a matching branch in Effect, or MakeEffect throws for it.
const std::vector<std::string>& EffectNames() {
  static const std::vector<std::string> names = {
      "ButtonOn",   "ButtonBack",      "BallHit",          "BallCupIn",
      "OB",         "ClearStar1",      "ClearStar2",       "ClearStar3",
      "GameOver",   "TreasureBoxOpen", "TreasureParticle", "ClearParticle1",
      "ClearParticle2", "ClearParticle3", "ButtonUp",     "Ti"};
  return names;
}

Pcm MakeEffect(const std::string& name) { return Effect(name); }

Pcm MakeTune(int style, int bars) {
  // Major-key pop loop: I-vi-IV-V, a melody picked from the chord tones by a seeded walk.
  const int keys[] = {60, 62, 57, 64, 65, 59, 55, 63, 61, 58, 60, 62, 64};
  const double tempos[] = {118, 104, 126, 96, 132, 110, 100, 122, 90, 116, 108, 124, 98};
  const Wave leads[] = {Wave::Square, Wave::Triangle, Wave::Sine};
  // C++ % keeps the sign, so the second step brings negatives into 0..12: -1 gives 12. Style 13
  // shares key and tempo with style 0, but its melody seed differs.
  const int s = ((style % 13) + 13) % 13;
  const int key = keys[s];
  const double beat = 60.0 / tempos[s];
  const double total = bars * 4 * beat;
  // The extra 0.05 s is silent, so the 256-sample end fade in ToPcm doesn't touch the last beat.
  Buffer b(total + 0.05);
  // Semitones above the key: with key 60, the third bar's chord is 65, 69, 72.
  const int progression[4][3] = {{0, 4, 7}, {9, 12, 16}, {5, 9, 12}, {7, 11, 14}};
  Noise walk(1000u + static_cast<uint32_t>(style));
  int degree = 0;
  for (int bar = 0; bar < bars; ++bar) {
    const int* chord = progression[bar % 4];
    const double t0 = bar * 4 * beat;
    // Bass: root on beats 1 and 3, fifth on 2 and 4.
    for (int q = 0; q < 4; ++q)
      Tone(b, t0 + q * beat, beat * 0.9, Midi(key - 24 + chord[q % 2 ? 0 : 0] + (q % 2 ? 7 : 0)),
           Midi(key - 24 + chord[0] + (q % 2 ? 7 : 0)), Wave::Triangle, 0.55f, 3.5);
    // Pad: the chord, soft.
    for (int n = 0; n < 3; ++n)
      Tone(b, t0, 4 * beat, Midi(key + chord[n]), Midi(key + chord[n]), Wave::Sine, 0.12f, 0.6, 0.08,
           (n - 1) * 0.4f);
    // Melody: eighth notes, rests now and then, last bar of every four ends long.
    for (int e = 0; e < 8; ++e) {
      // The second half of this bar is one two-beat chord root. No random number is drawn for it,
      // and degree carries over to the next bar.
      if (bar % 4 == 3 && e >= 4) {
        if (e == 4) Tone(b, t0 + e * beat / 2, beat * 2, Midi(key + 12 + chord[0]), Midi(key + 12 + chord[0]), leads[s % 3], 0.3f, 1.5);
        continue;
      }
      float r = walk.Next();
      // Of the range -1..1, the top eighth is a rest. Otherwise above 0.1 steps up, below -0.4
      // steps down, and between them the degree repeats.
      if (r > 0.75f) continue;
      degree = std::clamp(degree + (r > 0.1f ? 1 : r < -0.4f ? -1 : 0), -2, 4);
      // The + 3 keeps the index from going negative: degree -2 picks chord tone 1. Degrees 3 and 4
      // are tones 0 and 1 an octave higher.
      int tone = chord[(degree + 3) % 3] + 12 * (degree >= 3 ? 1 : 0);
      Tone(b, t0 + e * beat / 2, beat * 0.45, Midi(key + 12 + tone), Midi(key + 12 + tone), leads[s % 3], 0.3f, 5);
    }
    // Drums: kick on 1 and 3, snare on 2 and 4, hats on eighths.
    for (int q = 0; q < 4; ++q) {
      const double t = t0 + q * beat;
      if (q % 2 == 0) Tone(b, t, 0.2, 140, 45, Wave::Sine, 0.8f, 18, 0.001);
      else NoiseBurst(b, t, 0.15, 0.35f, 0.5, 25, 500u + static_cast<uint32_t>(bar * 4 + q));
      // On-beat hats use even seeds and off-beat ones odd, such as 910 and 911 for bar 1, q 1, so
      // no two hats in a tune share their noise.
      NoiseBurst(b, t, 0.03, 0.12f, 0.95, 120, 900u + static_cast<uint32_t>(bar * 8 + q * 2), 0.3f);
      NoiseBurst(b, t + beat / 2, 0.03, 0.08f, 0.95, 120, 901u + static_cast<uint32_t>(bar * 8 + q * 2), 0.3f);
    }
  }
  return b.ToPcm(0.8f);
}

}  // namespace soundgen
