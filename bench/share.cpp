// The share picture's costs on a 1080 x 1920 screen: cutting the top 80 % out of a captured
// frame (done at the end of a frame), and writing it as the JPEG handed to the share sheet
// (done on the press of the share button).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/render/Bitmap.h"
#include "engine/render/Jpeg.h"
#include "game/play/ShareArea.h"

namespace {

engine::Bitmap Screen() {
  // A frame with smooth regions and edges, like a hole under its interface.
  engine::Bitmap img(1080, 1920);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      uint8_t* p = img.at(x, y);
      p[0] = uint8_t((x / 40) % 2 ? 60 + y / 16 : 200);
      p[1] = uint8_t(120 + (x ^ y) % 64);
      p[2] = uint8_t(y / 8);
      p[3] = 255;
    }
  return img;
}

void BM_CropTop(benchmark::State& state) {
  const engine::Bitmap screen = Screen();
  engine::Bitmap top;
  for (auto _ : state) {
    kelvo::ShareArea::CropTop(screen, top);
    benchmark::DoNotOptimize(top.pixels.data());
  }
}
BENCHMARK(BM_CropTop)->Unit(benchmark::kMillisecond);

void BM_WriteShareJpeg(benchmark::State& state) {
  engine::Bitmap top;
  kelvo::ShareArea::CropTop(Screen(), top);
  const auto path = std::filesystem::temp_directory_path() / ("kelvo_bench_share_" + std::to_string(getpid()) + ".jpg");
  for (auto _ : state) benchmark::DoNotOptimize(engine::WriteJpeg(path.string(), top, 90));
  state.counters["bytes"] = double(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteShareJpeg)->Unit(benchmark::kMillisecond);

}  // namespace
