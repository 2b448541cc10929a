/*
 * Checks the arithmetic that brings a picture to its final size and the right way up, without
 * reading an image file. Upright gives the size after turning, FitInside reduces a size to given
 * bounds, and StoredPixel finds the stored pixel for a place in the upright picture. BoxScaler
 * takes the source rows one after another and averages them into a smaller picture, which Pixels
 * returns once the rows have been added.
 */
#include "media/picture_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace efx {
namespace {

TEST(Upright, OrientationsFiveToEightStandThePictureOnItsSide) {
  for (int orientation = 1; orientation <= 8; ++orientation) {
    // Orientations 5 to 8 swap width and height; 1 to 4 turn or mirror the picture within the same
    // shape.
    const PictureSize expected =
        orientation >= 5 ? PictureSize{3000, 4000} : PictureSize{4000, 3000};
    EXPECT_EQ(Upright({4000, 3000}, orientation), expected) << orientation;
  }
}

// The tighter side sets the scale: 3000 x 4000 in 1024 x 768 is limited by its height, and 3000 *
// 768 / 4000 gives a width of 576. The other side is rounded, so 10 * 1024 / 1025 = 9.99 stays 10,
// and it does not drop below 1, as the 100000 x 1 picture shows. A picture that fits is not
// enlarged.
TEST(FitInside, KeepsAFittingPictureAndReducesALargerOneKeepingItsShape) {
  struct Case {
    PictureSize picture, bounds, fitted;
  };
  const Case cases[] = {
      {{640, 480}, {1024, 768}, {640, 480}},        {{1024, 768}, {1024, 768}, {1024, 768}},
      {{4000, 3000}, {1024, 768}, {1024, 768}},     {{3000, 4000}, {1024, 768}, {576, 768}},
      {{2000, 1000}, {1024, 768}, {1024, 512}},     {{1000, 2000}, {1920, 1080}, {540, 1080}},
      {{25000, 25000}, {1024, 768}, {768, 768}},    {{1025, 10}, {1024, 768}, {1024, 10}},
      {{100000, 1}, {1024, 768}, {1024, 1}},        {{1, 100000}, {1024, 768}, {1, 768}},
      {{16320, 12240}, {3840, 2160}, {2880, 2160}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitInside(c.picture, c.bounds), c.fitted)
        << c.picture.width << "x" << c.picture.height << " in " << c.bounds.width << "x"
        << c.bounds.height;
  }
}

// A stored 3 x 2 picture, its pixels named by letter:
//   a b c
//   d e f
// and each orientation's upright picture as viewers show it.
TEST(StoredPixel, EachOrientationStandsThePictureAsViewersShowIt) {
  const std::string stored = "abcdef";
  struct Case {
    int orientation;
    std::vector<std::string> upright;
  };
  const Case cases[] = {
      {1, {"abc", "def"}},     {2, {"cba", "fed"}},     {3, {"fed", "cba"}},
      {4, {"def", "abc"}},     {5, {"ad", "be", "cf"}}, {6, {"da", "eb", "fc"}},
      {7, {"fc", "eb", "da"}}, {8, {"cf", "be", "ad"}},
  };
  const PictureSize size{3, 2};
  for (const Case& c : cases) {
    const PictureSize upright = Upright(size, c.orientation);
    // Must hold before the rows are compared, since y indexes c.upright below.
    ASSERT_EQ(upright.height, c.upright.size()) << c.orientation;
    for (std::uint32_t y = 0; y < upright.height; ++y) {
      std::string row;
      for (std::uint32_t x = 0; x < upright.width; ++x) {
        // The mapping goes from the upright place back to the stored one. For orientation 6 the
        // upright corner 0, 0 shows d, which is stored at x 0, y 1 and so at index 1 * 3 + 0 = 3.
        const PixelAt at = StoredPixel({x, y}, size, c.orientation);
        row += stored[at.y * size.width + at.x];
      }
      EXPECT_EQ(row, c.upright[y]) << "orientation " << c.orientation << ", row " << y;
    }
  }
}

std::vector<unsigned char> Scale(PictureSize from, PictureSize to,
                                 const std::vector<unsigned char>& pixels) {
  BoxScaler scaler(from, to);
  // Rows go in from top to bottom, three bytes to a pixel with no padding between rows, and the
  // scaler needs all from.height of them.
  for (std::uint32_t y = 0; y < from.height; ++y) scaler.AddRow(&pixels[y * from.width * 3]);
  return scaler.Pixels();
}

TEST(BoxScaler, TheSameSizeGivesTheSamePixels) {
  std::vector<unsigned char> pixels;
  // The cast keeps the low byte, so the values wrap around and neighbouring pixels differ; a pixel
  // or channel out of place would show.
  for (int i = 0; i < 7 * 5 * 3; ++i) pixels.push_back(static_cast<unsigned char>(i * 37));
  EXPECT_EQ(Scale({7, 5}, {7, 5}, pixels), pixels);
}

TEST(BoxScaler, EachResultPixelIsTheAverageOfWhatItCovers) {
  // Four pixels of one channel value each (grey), two by two, into one.
  const std::vector<unsigned char> square = {0, 0, 0, 100, 100, 100, 200, 200, 200, 255, 255, 255};
  // 555 / 4 is 138.75, so the average is rounded to the nearest value and not cut to 138.
  EXPECT_EQ(Scale({2, 2}, {1, 1}, square), (std::vector<unsigned char>{139, 139, 139}));
  // Three into two: the middle pixel is shared half and half.
  const std::vector<unsigned char> row = {0, 0, 90, 60, 60, 60, 120, 30, 0};
  // Each result pixel covers one and a half source pixels. The first channel gives (0 + 60 / 2) /
  // 1.5 = 20 and then (60 / 2 + 120) / 1.5 = 100.
  EXPECT_EQ(Scale({3, 1}, {2, 1}, row), (std::vector<unsigned char>{20, 20, 80, 100, 40, 20}));
  // And down a column.
  EXPECT_EQ(Scale({1, 3}, {1, 2}, row), (std::vector<unsigned char>{20, 20, 80, 100, 40, 20}));
}

TEST(BoxScaler, ALargePictureOfHalvesKeepsItsHalvesAndBlendsOnlyTheSeam) {
  // 999 x 601 of red left and blue right, reduced to 100 x 60.
  const PictureSize from{999, 601}, to{100, 60};
  BoxScaler scaler(from, to);
  std::vector<unsigned char> row;
  for (std::uint32_t x = 0; x < from.width; ++x) {
    // A result pixel covers 9.99 source columns, so the edge at 500 falls at 50.05. Pixel 50
    // covers 499.5 to 509.49 and mixes both colours; the checks below leave 49 and 50 out of the
    // pure halves.
    const bool left = x < 500;
    // The channels are ordered blue, green, red, so the left half has its 255 in the third byte.
    row.insert(row.end(), {static_cast<unsigned char>(left ? 0 : 255), 0,
                           static_cast<unsigned char>(left ? 255 : 0)});
  }
  for (std::uint32_t y = 0; y < from.height; ++y) scaler.AddRow(row.data());
  const std::vector<unsigned char>& pixels = scaler.Pixels();
  ASSERT_EQ(pixels.size(), 100u * 60 * 3);
  for (std::uint32_t y = 0; y < to.height; ++y) {
    for (std::uint32_t x = 0; x < to.width; ++x) {
      const unsigned char* p = &pixels[(y * to.width + x) * 3];
      if (x < 49) {
        EXPECT_EQ(p[2], 255) << x << "," << y;
      } else if (x > 50) {
        EXPECT_EQ(p[0], 255) << x << "," << y;
      }
      // What one colour loses at the seam the other gains. The two are rounded separately, so
      // their sum may be off by one.
      EXPECT_NEAR(p[0] + p[2], 255, 1) << x << "," << y;
      EXPECT_EQ(p[1], 0);
    }
  }
}

}  // namespace
}  // namespace efx
