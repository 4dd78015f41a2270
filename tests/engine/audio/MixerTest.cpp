// The software mixer, its stream ring, the resampler and the decoders, without a sound device.
#include "engine/audio/Mixer.h"
#include "engine/audio/SoundDecoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using engine::Mixer;
using engine::PcmClip;
using engine::VoiceId;

const std::string kSoundDir = std::string(KELVO_SOURCE_DIR) + "/content/sounds";

// A clip whose frame i is (left[i], -left[i]).
PcmClip Clip(const std::vector<int16_t>& left) {
  // The mirrored right channel lets a test notice swapped or merged channels. Twice as many
  // samples as frames go in, left before right, and channels keeps its default, which the
  // one-channel case below has to override.
  PcmClip c;
  for (int16_t v : left) {
    c.samples.push_back(v);
    c.samples.push_back(static_cast<int16_t>(-v));
  }
  c.frames = left.size();
  return c;
}

// The left channel of `frames` mixed frames.
std::vector<int16_t> MixLeft(Mixer& m, size_t frames) {
  // The buffer starts at 12345 rather than zero, so a frame that Mix failed to write would show up
  // where a test expects silence. Mixing also moves each running voice on: a second call returns
  // the frames after those of the first.
  std::vector<int16_t> out(frames * 2, 12345);
  m.Mix(out.data(), frames);
  std::vector<int16_t> left;
  for (size_t i = 0; i < frames; ++i) left.push_back(out[i * 2]);
  return left;
}

TEST(Mixer, SumsVoicesAtTheirVolumesAndClipsToSixteenBits) {
  struct Case {
    int16_t a;
    float va;
    int16_t b;
    float vb;
    int16_t left, right;
  } cases[] = {
      {1000, 1.0f, 2000, 0.5f, 2000, -2000},
      {1000, 0.25f, -3000, 1.0f, -2750, 2750},
      {30000, 1.0f, 30000, 1.0f, 32767, -32768},  // clipped, not wrapped
      {-30000, 1.0f, -20000, 0.8f, -32768, 32767},
      {1000, 0.0f, 7, 1.0f, 7, -7},
  };
  // A new mixer for each case keeps the voices of the last one out of the sum. In the second case
  // the left side is 1000 x 0.25 - 3000 = -2750. In the fourth it is -30000 - 16000 = -46000,
  // which is held at -32768.
  for (const Case& c : cases) {
    Mixer m;
    PcmClip a = Clip({c.a, c.a, c.a, c.a}), b = Clip({c.b, c.b, c.b, c.b});
    ASSERT_NE(m.Play(&a, c.va, false), engine::kNoVoice);
    ASSERT_NE(m.Play(&b, c.vb, false), engine::kNoVoice);
    std::vector<int16_t> out(8, 0);
    m.Mix(out.data(), 4);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(out[i * 2], c.left) << c.a << " x " << c.va << " + " << c.b << " x " << c.vb;
      EXPECT_EQ(out[i * 2 + 1], c.right) << c.a << " x " << c.va << " + " << c.b << " x " << c.vb;
    }
  }
  // A one-channel clip sounds on both.
  Mixer m;
  PcmClip mono;
  mono.samples = {300, -400};
  mono.frames = 2;
  mono.channels = 1;
  PcmClip stereo = Clip({10, 10});
  m.Play(&mono, 0.5f, false);
  m.Play(&stereo, 1.0f, false);
  std::vector<int16_t> out(4, 0);
  m.Mix(out.data(), 2);
  // The one-channel frame 300 at half volume adds 150 to both sides: 150 + 10 = 160 on the left
  // and 150 - 10 = 140 on the right. The second frame adds -200 in the same way, giving -190 and
  // -210.
  EXPECT_EQ(out, (std::vector<int16_t>{160, 140, -190, -210}));
}

TEST(Mixer, LoopWrapsAcrossCallsAndBlocksAndOneShotEnds) {
  Mixer m;
  PcmClip c = Clip({1, 2, 3});
  VoiceId loop = m.Play(&c, 1.0f, true);
  VoiceId once = m.Play(&c, 10.0f, false);
  // For three frames both voices sound, 1 + 10, 2 + 20 and 3 + 30; after that the loop has wrapped
  // and is alone with 1 and 2.
  EXPECT_EQ(MixLeft(m, 5), (std::vector<int16_t>{11, 22, 33, 1, 2}));
  EXPECT_FALSE(m.IsAlive(once));  // played its three frames, then nothing
  EXPECT_TRUE(m.IsAlive(loop));
  // Longer than the mixer's inner block: the loop carries on where it was.
  auto long_ = MixLeft(m, 1300);
  // Five frames were mixed before, so frame i here is clip position (i + 5) % 3. The first is
  // position 2, whose value is 3; a loop that restarted with the call or with a block would break
  // the sequence.
  for (size_t i = 0; i < long_.size(); ++i) ASSERT_EQ(long_[i], static_cast<int16_t>((i + 5) % 3 + 1)) << i;
  // A one-shot ends in the call that plays its last frame.
  VoiceId exact = m.Play(&c, 1.0f, false);
  // The loop has to go before the mix, or its samples would be added to those of the one-shot.
  m.Stop(loop);
  EXPECT_EQ(MixLeft(m, 3), (std::vector<int16_t>{1, 2, 3}));
  EXPECT_FALSE(m.IsAlive(exact));
  EXPECT_EQ(MixLeft(m, 2), (std::vector<int16_t>{0, 0}));
}

TEST(Mixer, PauseHoldsThePlaceAndStopEndsTheVoice) {
  Mixer m;
  PcmClip c = Clip({10, 20, 30, 40, 50, 60});
  VoiceId v = m.Play(&c, 1.0f, false);
  EXPECT_EQ(MixLeft(m, 2), (std::vector<int16_t>{10, 20}));
  m.Pause(v);
  EXPECT_TRUE(m.IsPaused(v));
  EXPECT_TRUE(m.IsAlive(v));
  EXPECT_EQ(MixLeft(m, 3), (std::vector<int16_t>{0, 0, 0}));
  m.Resume(v);
  m.SetVolume(v, 0.5f);
  EXPECT_FALSE(m.IsPaused(v));
  // The paused mix used up no frames, so play goes on at the third one: 30 and 40 at half volume
  // are 15 and 20.
  EXPECT_EQ(MixLeft(m, 2), (std::vector<int16_t>{15, 20}));
  m.Stop(v);
  EXPECT_FALSE(m.IsAlive(v));
  EXPECT_FALSE(m.IsPaused(v));
  EXPECT_EQ(MixLeft(m, 2), (std::vector<int16_t>{0, 0}));
}

TEST(Mixer, AReusedChannelDoesNotAnswerForAnOldVoice) {
  Mixer m;
  PcmClip c = Clip({100, 100, 100, 100});
  VoiceId old = m.Play(&c, 1.0f, true);
  m.Stop(old);
  VoiceId now = m.Play(&c, 1.0f, true);
  // The low byte of an id names the channel, and the bits above it tell one use of that channel
  // from the next. That is how a late call with an old id can be ignored.
  ASSERT_EQ(now & 0xFF, old & 0xFF);  // the same channel
  ASSERT_NE(now, old);
  // Calls with the old id leave the new voice alone.
  m.SetVolume(old, 0.0f);
  m.Pause(old);
  m.Stop(old);
  EXPECT_FALSE(m.IsAlive(old));
  EXPECT_TRUE(m.IsAlive(now));
  EXPECT_FALSE(m.IsPaused(now));
  // The full 100 shows that neither the zero volume nor the pause nor the stop reached the new
  // voice.
  EXPECT_EQ(MixLeft(m, 1), (std::vector<int16_t>{100}));
  // A one-shot that ended frees its channel the same way.
  m.Stop(now);
  VoiceId shot = m.Play(&c, 1.0f, false);
  // Four frames are the whole clip, so this call ends the one-shot and frees its channel; the
  // samples themselves don't matter here.
  MixLeft(m, 4);
  VoiceId next = m.Play(&c, 1.0f, false);
  EXPECT_EQ(next & 0xFF, shot & 0xFF);
  EXPECT_FALSE(m.IsAlive(shot));
  EXPECT_TRUE(m.IsAlive(next));
  // Thirty-two voices at most; and no id is ever the "no voice" one.
  std::vector<VoiceId> ids{next};
  // The voice in next has not been mixed yet and still holds its channel, so the count starts at 1
  // and the loop fills the others.
  for (int i = 1; i < Mixer::kVoices; ++i) ids.push_back(m.Play(&c, 1.0f, true));
  for (VoiceId id : ids) EXPECT_NE(id, engine::kNoVoice);
  // With all channels taken, Play refuses the new clip instead of cutting off a running voice.
  EXPECT_EQ(m.Play(&c, 1.0f, true), engine::kNoVoice);
  EXPECT_FALSE(m.IsAlive(engine::kNoVoice));
  m.Stop(engine::kNoVoice);
  EXPECT_TRUE(m.IsAlive(ids.back()));
}

TEST(Mixer, StreamVoicePlaysTheRingUntilItIsEndedAndDrained) {
  Mixer m;
  engine::StreamRing ring(4);
  const int16_t first[] = {1, -1, 2, -2, 3, -3};
  EXPECT_EQ(ring.Write(first, 3), 3u);
  VoiceId v = m.PlayStream(&ring, 2.0f);
  // Two of the three frames are read and doubled by the volume of 2. One stays in the ring of
  // four, which leaves room for the three frames checked below.
  EXPECT_EQ(MixLeft(m, 2), (std::vector<int16_t>{2, 4}));
  // The writer wraps round the ring; it takes only what fits.
  const int16_t more[] = {4, -4, 5, -5, 6, -6, 7, -7};
  EXPECT_EQ(ring.FreeFrames(), 3u);
  EXPECT_EQ(ring.Write(more, 4), 3u);
  // The ring held 3, 4, 5 and 6, doubled here; the two frames it could not supply come out as
  // silence.
  EXPECT_EQ(MixLeft(m, 6), (std::vector<int16_t>{6, 8, 10, 12, 0, 0}));
  EXPECT_TRUE(m.IsAlive(v));  // run dry but not ended: it waits for the writer
  // The pointer counts samples, two to a frame, so more + 6 is the fourth frame, the one refused
  // above.
  EXPECT_EQ(ring.Write(more + 6, 1), 1u);
  ring.MarkEnded();
  EXPECT_TRUE(m.IsAlive(v));
  // Marking the end does not cut off what is still queued: 7 x 2 = 14 is played first, and the
  // voice ends only when the ring is empty.
  EXPECT_EQ(MixLeft(m, 2), (std::vector<int16_t>{14, 0}));
  EXPECT_FALSE(m.IsAlive(v));
}

TEST(LinearResampler, SameResultInPiecesAsWholeAndInterpolates) {
  std::vector<int16_t> ramp;
  for (int i = 0; i < 1000; ++i) {
    ramp.push_back(static_cast<int16_t>(i * 20));
    ramp.push_back(static_cast<int16_t>(-i * 20));
  }
  struct Case {
    int from, to;
  } cases[] = {{22050, 44100}, {48000, 44100}, {44100, 48000}, {8000, 44100}, {44100, 44100}};
  for (const Case& c : cases) {
    engine::LinearResampler whole(c.from, c.to);
    std::vector<int16_t> all;
    whole.Process(ramp.data(), 1000, all);
    const double expected = 1000.0 * c.to / c.from;
    // The count may be off by the output of one input frame, plus one. From 8000 to 44100 about
    // 5512 frames are expected, give or take 6.
    EXPECT_NEAR(static_cast<double>(all.size() / 2), expected, 1.0 * c.to / c.from + 1) << c.from << "->" << c.to;
    EXPECT_LE(all.size() / 2, whole.MaxOutput(1000));
    // Output frame k sits at input position k * from / to: the ramp gives it exactly.
    for (size_t k = 0; k < all.size() / 2; ++k) {
      const double at = static_cast<double>(k) * c.from / c.to * 20.0;
      // Rounding to a whole sample can cost up to 0.5; the extra 0.01 leaves room for floating
      // point error.
      ASSERT_NEAR(all[k * 2], at, 0.51) << c.from << "->" << c.to << " frame " << k;
      ASSERT_NEAR(all[k * 2 + 1], -at, 0.51);
    }
    engine::LinearResampler pieces(c.from, c.to);
    std::vector<int16_t> joined;
    // The pieces hold 1, 3, 7 frames and so on up to 255, then the remaining 498. Their output
    // must equal the whole run exactly, so the resampler has to carry its position and the frame
    // before a cut from call to call.
    for (size_t at = 0, n = 1; at < 1000; at += n, n = n * 2 + 1) {
      n = std::min<size_t>(n, 1000 - at);
      pieces.Process(ramp.data() + at * 2, n, joined);
    }
    EXPECT_EQ(joined, all) << c.from << "->" << c.to;
  }
}

// A WAV file of 16-bit or 8-bit samples, written here.
std::string WriteWav(const std::string& name, int rate, int channels, int bits, const std::vector<int>& samples) {
  const auto path = std::filesystem::temp_directory_path() / (name + std::to_string(getpid()) + ".wav");
  std::ofstream f(path, std::ios::binary);
  // Fields are written in the byte order of the machine, which fits the little-endian WAV layout
  // on a little-endian one.
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = static_cast<uint32_t>(samples.size() * static_cast<size_t>(bits / 8));
  f.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36, and then come the samples.
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * bits / 8));
  u16(static_cast<uint16_t>(channels * bits / 8));
  u16(static_cast<uint16_t>(bits));
  f.write("data", 4);
  u32(bytes);
  for (int s : samples) {
    if (bits == 16) u16(static_cast<uint16_t>(static_cast<int16_t>(s)));
    else f.put(static_cast<char>(s));
  }
  return path.string();
}

TEST(SoundDecoder, ReadsEachShippedFormatAtItsRateAndLength) {
  struct Case {
    const char* file;
    int rate;
    int64_t frames;  // Vorbis: the last page's granule; MP3: 685 MPEG frames of 1152
  } cases[] = {
      {"/se/ButtonOn.ogg", 44100, 5292},
      {"/se/GameOver.ogg", 44100, 79380},
      {"/Title.ogg", 44100, 1437323},
      {"/world/World9_BGM.mp3", 44100, 685 * 1152},
  };
  std::vector<int16_t> piece(4096 * 2);
  for (const Case& c : cases) {
    std::string error;
    auto d = engine::SoundDecoder::Open(kSoundDir + c.file, error);
    ASSERT_TRUE(d) << c.file << ": " << error;
    EXPECT_EQ(d->rate(), c.rate) << c.file;
    EXPECT_EQ(d->frames(), c.frames) << c.file;
    int64_t total = 0, loud = 0;
    // Read returns the number of frames it delivered, and zero at the end stops the loop. The sum
    // must match the length that frames() announced before decoding.
    while (size_t n = d->Read(piece.data(), 4096)) {
      total += static_cast<int64_t>(n);
      for (size_t i = 0; i < n * 2; ++i) loud += piece[i] > 1000 || piece[i] < -1000;
    }
    EXPECT_EQ(total, c.frames) << c.file;
    EXPECT_GT(loud, total / 100) << c.file << " decodes to near silence";
    // Back to the start gives the same first frames again.
    ASSERT_TRUE(d->Rewind()) << c.file;
    std::vector<int16_t> again(4096 * 2);
    // Even the shortest file has 5292 frames, so a full piece is due after the rewind, although
    // the decoder had just run to its end.
    EXPECT_EQ(d->Read(again.data(), 4096), 4096u) << c.file;
  }
  std::string error;
  EXPECT_FALSE(engine::SoundDecoder::Open(kSoundDir + "/no_such_file.ogg", error));
  EXPECT_FALSE(error.empty());
}

TEST(SoundDecoder, MonoAndOtherRatesComeOutAtTheDeviceRate) {
  std::vector<int> ramp;
  for (int i = 0; i < 1000; ++i) ramp.push_back(i * 30 - 15000);
  std::vector<int> bytes;  // 8-bit WAV samples are unsigned
  for (int i = 0; i < 1000; ++i) bytes.push_back(i % 256);
  struct Case {
    const char* name;
    int rate, channels, bits;
    std::vector<int> samples;
  } cases[] = {{"kelvo_mono16_", 22050, 1, 16, ramp}, {"kelvo_mono8_", 44100, 1, 8, bytes},
               {"kelvo_stereo16_", 11025, 2, 16, ramp}};
  for (const Case& c : cases) {
    const std::string path = WriteWav(c.name, c.rate, c.channels, c.bits, c.samples);
    const size_t frames = c.samples.size() / static_cast<size_t>(c.channels);
    // The expected source value on the 16-bit scale. A one-channel file gives the same value for
    // both sides, and unsigned 8-bit samples are centred on 128: 0 becomes -32768 and 255 becomes
    // 32512.
    auto sample = [&](size_t frame, int ch) {
      const int s = c.samples[frame * static_cast<size_t>(c.channels) + static_cast<size_t>(c.channels > 1 ? ch : 0)];
      return c.bits == 8 ? (s - 128) * 256 : s;
    };
    std::string error;
    engine::PcmClip pcm;
    ASSERT_TRUE(engine::DecodeWhole(path, 44100, pcm, error)) << c.name << error;
    const double step = static_cast<double>(c.rate) / 44100.0;
    // The stereo case has 1000 samples but 500 frames; at a step of 0.25 they become about 2000
    // output frames, give or take 5.
    EXPECT_NEAR(static_cast<double>(pcm.frames), static_cast<double>(frames) / step, 1.0 / step + 1) << c.name;
    // One channel kept when both are the same.
    ASSERT_EQ(pcm.channels, c.channels) << c.name;
    ASSERT_EQ(pcm.samples.size(), pcm.frames * static_cast<size_t>(c.channels));
    // Every output frame falls on or between two source frames of each channel.
    for (size_t k = 0; k < pcm.frames; ++k) {
      const auto i = static_cast<size_t>(static_cast<double>(k) * step);
      // Output frames beyond the last source frame have no right-hand neighbour, so the last frame
      // serves as both.
      const size_t j = std::min(i + 1, frames - 1);
      for (int ch = 0; ch < 2; ++ch) {
        const int lo = std::min(sample(i, ch), sample(j, ch)), hi = std::max(sample(i, ch), sample(j, ch));
        // One unit of slack on either side allows for rounding.
        ASSERT_GE(pcm.sample(k, ch), lo - 1) << c.name << " frame " << k;
        ASSERT_LE(pcm.sample(k, ch), hi + 1) << c.name << " frame " << k;
      }
    }
    std::filesystem::remove(path);
  }
}

}  // namespace
