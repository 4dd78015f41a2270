/*
 * Fills, flips and counts the colours of RGBA8 pictures, and converts them to and from PNG with
 * libpng's simplified API. Reading has a header step, BeginPng, and a pixel step, Finish;
 * DecodePng runs both, while PngSize stops after the header. ReadPng loads the whole file and
 * joins the same path. The readers assign their outputs only on success, so a failed read leaves
 * the caller's values as they were.
 */
#include "engine/render/Bitmap.h"

#include "engine/base/Log.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_set>

namespace engine {

void Bitmap::Resize(int w, int h, uint32_t rgba) {
  width = std::max(w, 0);
  height = std::max(h, 0);
  pixels.resize(size_t(width) * size_t(height) * 4);
  // Red is the top byte whatever the machine's byte order: 0xFF000080 becomes 255, 0, 0, 128.
  // Every pixel is overwritten, so nothing of an earlier picture survives a resize.
  const uint8_t c[4] = {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
  for (size_t i = 0; i < pixels.size(); i += 4) std::memcpy(&pixels[i], c, 4);
}

void Bitmap::FlipVertically() {
  const size_t row = size_t(width) * 4;
  std::vector<uint8_t> tmp(row);
  // With 5 rows, 0 swaps with 4 and 1 with 3; the middle row stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = &pixels[size_t(y) * row];
    uint8_t* b = &pixels[size_t(height - 1 - y) * row];
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

int Bitmap::CountColours(int cap) const {
  std::unordered_set<uint32_t> seen;
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    uint32_t v;
    // All four bytes form the key, so equal colours with different alpha count separately. Byte
    // order does not matter, as values are only tested for equality.
    std::memcpy(&v, &pixels[i], 4);
    seen.insert(v);
    if (int(seen.size()) >= cap) break;
  }
  return int(seen.size());
}

bool WritePng(const std::string& path, const Bitmap& image) {
  if (image.empty()) {
    KLOG_ERROR("render", "cannot write an empty image to {}", path);
    return false;
  }
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = png_uint_32(image.width);
  img.height = png_uint_32(image.height);
  img.format = PNG_FORMAT_RGBA;
  // Writing beside the target and renaming means a failed write leaves an existing picture at
  // `path` intact, and on POSIX the rename replaces it in one step.
  const std::string tmp = path + ".tmp";
  // The first 0 asks for no 8-bit conversion, as the data is 8-bit already; the second, the row
  // stride, means tightly packed rows, which is how Bitmap stores them.
  if (!png_image_write_to_file(&img, tmp.c_str(), 0, image.pixels.data(), 0, nullptr)) {
    KLOG_ERROR("render", "cannot write {}: {}", path, img.message);
    std::remove(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    KLOG_ERROR("render", "cannot move the picture into place at {}", path);
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

static bool Finish(png_image& img, Bitmap& out) {
  // Asking for RGBA makes libpng convert palette, grey and 16-bit pictures, so four bytes a pixel
  // is the right buffer size for any input.
  img.format = PNG_FORMAT_RGBA;
  Bitmap tmp;
  tmp.Resize(int(img.width), int(img.height));
  if (!png_image_finish_read(&img, nullptr, tmp.pixels.data(), 0, nullptr)) {
    KLOG_ERROR("render", "cannot decode PNG: {}", img.message);
    png_image_free(&img);
    return false;
  }
  out = std::move(tmp);
  return true;
}

bool ReadPng(const std::string& path, Bitmap& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    KLOG_ERROR("render", "cannot open {}", path);
    return false;
  }
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return DecodePng(data.data(), data.size(), out);
}

// Reads a PNG's header from memory into `img`; false (logged) when it is not a PNG or is too
// large to decode. On success the caller finishes or frees `img`.
static bool BeginPng(const uint8_t* data, size_t size, png_image& img) {
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, data, size)) {
    KLOG_ERROR("render", "not a PNG picture: {}", img.message);
    return false;
  }
  // Checked before any pixel memory is allocated: at the limit, 16384 x 16384 x 4 bytes is already
  // 1 GiB. It also keeps both sizes well within int.
  if (img.width > 16384 || img.height > 16384) {
    KLOG_ERROR("render", "PNG picture too large ({} x {})", img.width, img.height);
    png_image_free(&img);
    return false;
  }
  return true;
}

bool DecodePng(const uint8_t* data, size_t size, Bitmap& out) {
  png_image img;
  if (!BeginPng(data, size, img)) return false;
  return Finish(img, out);
}

bool PngSize(const uint8_t* data, size_t size, int& width, int& height) {
  png_image img;
  if (!BeginPng(data, size, img)) return false;
  width = int(img.width);
  height = int(img.height);
  // No finish call follows here to release libpng's read state, so it is freed by hand.
  png_image_free(&img);
  return true;
}

}  // namespace engine
