#pragma once
// An RGBA8 picture in memory (rows top to bottom), with PNG reading and writing.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4, first row at the top

  Bitmap() = default;
  Bitmap(int w, int h, uint32_t rgba = 0) { Resize(w, h, rgba); }
  void Resize(int w, int h, uint32_t rgba = 0);
  bool empty() const { return width <= 0 || height <= 0; }
  uint8_t* at(int x, int y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
  const uint8_t* at(int x, int y) const {
    return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
  }
  void FlipVertically();
  // Number of distinct colours (capped at `cap`); a blank picture has one.
  int CountColours(int cap = 1 << 20) const;
};

// Writes the image as an 8-bit RGBA PNG. False (and an error in the log) on failure.
bool WritePng(const std::string& path, const Bitmap& image);
// Reads a PNG of any colour type into RGBA8. False on failure.
bool ReadPng(const std::string& path, Bitmap& out);
bool DecodePng(const uint8_t* data, size_t size, Bitmap& out);
// The size a PNG in memory says it has, from its header alone (the pixels are not decoded).
// False (and an error in the log) when it is not a PNG or is larger than DecodePng takes.
bool PngSize(const uint8_t* data, size_t size, int& width, int& height);

}  // namespace engine
