// JPEG files of pictures: a colour picture survives the round trip within the codec's loss,
// and failures leave nothing behind.
#include "engine/render/Jpeg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::filesystem::path TempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()) + ".jpg");
}

TEST(Jpeg, ColourPictureReadsBackCloseToWhatWasWritten) {
  engine::Bitmap img(64, 48);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      uint8_t* p = img.at(x, y);
      p[0] = uint8_t(x * 4);
      p[1] = uint8_t(y * 5);
      p[2] = uint8_t(x < 32 ? 200 : 40);  // a hard edge down the middle
      p[3] = 17;                            // alpha is dropped
    }
  const auto path = TempPath("kelvo_jpeg_roundtrip");
  ASSERT_TRUE(engine::WriteJpeg(path.string(), img, 95));
  engine::Bitmap back;
  ASSERT_TRUE(engine::ReadJpeg(path.string(), back));
  std::filesystem::remove(path);
  ASSERT_EQ(back.width, img.width);
  ASSERT_EQ(back.height, img.height);
  double diff = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      for (int c = 0; c < 3; ++c) diff += std::abs(int(img.at(x, y)[c]) - int(back.at(x, y)[c]));
      EXPECT_EQ(back.at(x, y)[3], 255);
    }
  EXPECT_LT(diff / (img.width * img.height * 3), 4.0);
  // The rows keep their order: the top-left corner is dark, the bottom-right bright green.
  EXPECT_LT(back.at(1, 1)[1], 40);
  EXPECT_GT(back.at(62, 46)[1], 180);
}

TEST(Jpeg, FailuresReportFalseAndLeaveNoFile) {
  engine::Bitmap empty;
  const auto path = TempPath("kelvo_jpeg_empty");
  EXPECT_FALSE(engine::WriteJpeg(path.string(), empty));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(engine::WriteJpeg("/nonexistent-folder/x.jpg", engine::Bitmap(4, 4)));

  // Not a JPEG: the decoder's error comes back as false, not as an exit.
  const auto junk = TempPath("kelvo_jpeg_junk");
  std::ofstream(junk) << "not a picture at all";
  engine::Bitmap out;
  EXPECT_FALSE(engine::ReadJpeg(junk.string(), out));
  EXPECT_TRUE(out.empty());
  std::filesystem::remove(junk);
  EXPECT_FALSE(engine::ReadJpeg(TempPath("kelvo_jpeg_missing").string(), out));
}

}  // namespace
