#include "engine/render/Jpeg.h"

#include "engine/base/Log.h"

#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

namespace {

// libjpeg reports fatal errors through a callback that must not return: it jumps back to the
// call that started the work.
struct ErrorJump {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
  auto* e = reinterpret_cast<ErrorJump*>(info->err);
  (*info->err->format_message)(info, e->message);
  std::longjmp(e->jump, 1);
}

void OnMessage(j_common_ptr, int) {}  // warnings are not fatal and not logged

struct File {
  std::FILE* f = nullptr;
  ~File() {
    if (f) std::fclose(f);
  }
};

// The libjpeg work of each direction, in a function of its own that holds setjmp: the buffers
// it fills belong to the caller, so nothing local to this frame changes between the setjmp and
// a jump back (their values would be indeterminate afterwards).
bool Compress(std::FILE* f, const Bitmap& image, int quality, std::vector<JSAMPLE>& row, std::string& why) {
  jpeg_compress_struct info{};
  ErrorJump err{};
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnError;
  err.mgr.emit_message = OnMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    why = err.message;
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, f);
  info.image_width = JDIMENSION(image.width);
  info.image_height = JDIMENSION(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const uint8_t* src = image.at(0, int(info.next_scanline));
    for (int x = 0; x < image.width; ++x) {
      row[size_t(x) * 3 + 0] = src[x * 4 + 0];
      row[size_t(x) * 3 + 1] = src[x * 4 + 1];
      row[size_t(x) * 3 + 2] = src[x * 4 + 2];
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

bool Decompress(std::FILE* f, Bitmap& image, std::vector<JSAMPLE>& row, std::string& why) {
  jpeg_decompress_struct info{};
  ErrorJump err{};
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnError;
  err.mgr.emit_message = OnMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    why = err.message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;  // grey pictures are widened to RGB
  jpeg_start_decompress(&info);
  image.Resize(int(info.output_width), int(info.output_height));
  row.resize(size_t(info.output_width) * 3);
  while (info.output_scanline < info.output_height) {
    const int y = int(info.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    uint8_t* dst = image.at(0, y);
    for (int x = 0; x < image.width; ++x) {
      dst[x * 4 + 0] = row[size_t(x) * 3 + 0];
      dst[x * 4 + 1] = row[size_t(x) * 3 + 1];
      dst[x * 4 + 2] = row[size_t(x) * 3 + 2];
      dst[x * 4 + 3] = 255;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool WriteJpeg(const std::string& path, const Bitmap& image, int quality) {
  if (image.empty() || image.pixels.size() < size_t(image.width) * size_t(image.height) * 4) {
    KLOG_ERROR("render", "no picture to write to {}", path);
    return false;
  }
  File out;
  out.f = std::fopen(path.c_str(), "wb");
  if (!out.f) {
    KLOG_ERROR("render", "cannot write {}", path);
    return false;
  }
  std::vector<JSAMPLE> row(size_t(image.width) * 3);
  std::string why;
  bool ok = Compress(out.f, image, quality, row, why);
  if (ok && (std::fflush(out.f) != 0 || std::ferror(out.f))) {
    ok = false;
    why = "the disk refused it";
  }
  std::fclose(out.f);
  out.f = nullptr;
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    KLOG_ERROR("render", "JPEG {} not written: {}", path, why);
  }
  return ok;
}

bool ReadJpeg(const std::string& path, Bitmap& out) {
  File in;
  in.f = std::fopen(path.c_str(), "rb");
  if (!in.f) {
    KLOG_ERROR("render", "cannot read {}", path);
    return false;
  }
  Bitmap image;
  std::vector<JSAMPLE> row;
  std::string why;
  if (!Decompress(in.f, image, row, why)) {
    KLOG_ERROR("render", "JPEG {} not read: {}", path, why);
    return false;
  }
  out = std::move(image);
  return true;
}

}  // namespace engine
