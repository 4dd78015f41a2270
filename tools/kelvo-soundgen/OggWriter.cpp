/*
 * Encodes interleaved float PCM as Ogg Vorbis in one call, working on a ".tmp" file that takes the
 * final name only once it has been closed. Header packets go out first, then blocks of samples
 * pass from the analysis buffer through the bitrate stage into Ogg packets and pages. A
 * zero-length write after the last sample ends the stream, and the page flagged as last ends the
 * loop.
 */
#include "tools/kelvo-soundgen/OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstdlib>

namespace soundgen {

bool WriteOggVorbis(const std::string& path, const Pcm& pcm, float quality, std::string* error) {
  FILE* out = std::fopen((path + ".tmp").c_str(), "wb");
  if (!out) {
    *error = "cannot write " + path;
    return false;
  }
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, pcm.channels, pcm.rate, quality) != 0) {
    vorbis_info_clear(&vi);
    std::fclose(out);
    *error = "vorbis encoder refused the settings";
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "kelvo-soundgen");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x4B454C56);  // fixed serial: the same input gives the same file
  ogg_packet header, headerComm, headerCode;
  vorbis_analysis_headerout(&vd, &vc, &header, &headerComm, &headerCode);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &headerComm);
  ogg_stream_packetin(&os, &headerCode);
  ogg_page og;
  // Flush, unlike pageout, emits part-filled pages. Vorbis requires the first audio packet to
  // start on a fresh page, so the headers must be out before the loop below.
  while (ogg_stream_flush(&os, &og) != 0) {
    std::fwrite(og.header, 1, static_cast<size_t>(og.header_len), out);
    std::fwrite(og.body, 1, static_cast<size_t>(og.body_len), out);
  }
  const size_t frames = pcm.frames();
  size_t pos = 0;
  bool eos = false;
  while (!eos) {
    const size_t n = std::min<size_t>(1024, frames - pos);
    // 2500 frames go in as 1024, 1024 and 452; the fourth pass gets n == 0, which tells the
    // encoder that no more input comes. Empty input gets there on the first pass.
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < pcm.channels; ++c)
          buf[c][i] = pcm.samples[(pos + i) * static_cast<size_t>(pcm.channels) + static_cast<size_t>(c)];
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      pos += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (!eos && ogg_stream_pageout(&os, &og) != 0) {
          std::fwrite(og.header, 1, static_cast<size_t>(og.header_len), out);
          std::fwrite(og.body, 1, static_cast<size_t>(og.body_len), out);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  // Tear down in reverse order of setup: the block and the dsp state refer to the info, so that
  // goes last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  bool ok = std::fclose(out) == 0;
  // A failed close can mean buffered data was lost, so the rename is tried only after a good
  // close.
  if (!ok || std::rename((path + ".tmp").c_str(), path.c_str()) != 0) {
    *error = "cannot finish " + path;
    std::remove((path + ".tmp").c_str());
    return false;
  }
  return true;
}

}  // namespace soundgen
