/*
 * Encodes PCM float samples to a variable-bitrate MP3 with LAME. Audio goes through the encoder in
 * chunks into a ".part" file, which takes the final name only after the encoder's tail is written.
 * A failing step returns false through one helper that fills the optional error text.
 */
#include "tools/kelvo-soundgen/Mp3Writer.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace soundgen {

bool WriteMp3(const std::string& path, const Pcm& pcm, int quality, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = path + ": " + why;
    return false;
  };
  if (pcm.channels < 1 || pcm.channels > 2) return fail("only mono or stereo can be encoded");
  std::unique_ptr<lame_global_flags, decltype(&lame_close)> lame(lame_init(), &lame_close);
  if (!lame) return fail("the MP3 encoder cannot start");
  lame_set_in_samplerate(lame.get(), pcm.rate);
  lame_set_num_channels(lame.get(), pcm.channels);
  lame_set_mode(lame.get(), pcm.channels == 2 ? JOINT_STEREO : MONO);
  lame_set_VBR(lame.get(), vbr_default);
  // LAME's VBR scale runs backwards: 0 is the best quality, 9 the smallest file.
  lame_set_VBR_quality(lame.get(), static_cast<float>(quality));
  lame_set_write_id3tag_automatic(lame.get(), 0);
  if (lame_init_params(lame.get()) < 0) return fail("the MP3 encoder refused the settings");

  std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen((path + ".part").c_str(), "wb"), &std::fclose);
  if (!out) return fail("cannot be written");
  const int frames = static_cast<int>(pcm.frames());
  // LAME's worst case for one chunk, 1.25 * 4096 + 7200 = 12320 bytes; the flush below needs up to
  // 7200.
  std::vector<unsigned char> buffer(static_cast<size_t>(1.25 * 4096 + 7200));
  constexpr int kChunk = 4096;
  for (int at = 0; at < frames; at += kChunk) {
    const int n = std::min(kChunk, frames - at);
    // Frames become samples here: in stereo, frame 4096 starts at sample 8192.
    const float* p = pcm.samples.data() + static_cast<size_t>(at) * static_cast<size_t>(pcm.channels);
    const int bytes = pcm.channels == 2
                          ? lame_encode_buffer_interleaved_ieee_float(lame.get(), p, n, buffer.data(), int(buffer.size()))
                          : lame_encode_buffer_ieee_float(lame.get(), p, p, n, buffer.data(), int(buffer.size()));
    if (bytes < 0) return fail("the MP3 encoder failed");
    if (std::fwrite(buffer.data(), 1, size_t(bytes), out.get()) != size_t(bytes)) return fail("cannot be written");
  }
  // LAME holds back samples between calls, so without this flush the end of the sound would be
  // lost.
  const int tail = lame_encode_flush(lame.get(), buffer.data(), int(buffer.size()));
  if (tail < 0 || std::fwrite(buffer.data(), 1, size_t(tail), out.get()) != size_t(tail))
    return fail("cannot be written");
  // Closing pushes out stdio's buffered bytes, and Windows won't rename an open file.
  out.reset();
  // Complete files only: written under a temporary name, then moved into place.
  if (std::rename((path + ".part").c_str(), path.c_str()) != 0) return fail("cannot be moved into place");
  return true;
}

}  // namespace soundgen
