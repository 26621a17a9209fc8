/*
 * Checks the image type as a value: its size in points against pixels, copies that don't affect
 * each other, equality, resizing and cropping. Impossible sizes and crops that miss the picture
 * must give an empty image.
 */
#include "kit/gfx/Image.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(Image, SolidImageHasItsSizeInPointsAndPixels) {
  Image image = Image::solid({10, 5}, Color::rgb(200, 100, 50), 2);
  EXPECT_EQ(image.width(), 20);
  EXPECT_EQ(image.height(), 10);
  EXPECT_EQ(image.size(), (Size{10, 5}));
  EXPECT_EQ(image.pixel(19, 9), (Pixel{200, 100, 50, 255}));
  EXPECT_EQ(image.pixel(20, 0), Pixel{});  // outside
}

TEST(Image, CopiesShareUntilOneChanges) {
  Image a = Image::solid({2, 2}, Color::black());
  Image b = a;
  // Writing to b must first part it from the pixels it shares with a.
  b.setPixel(0, 0, {255, 0, 0, 255});
  EXPECT_EQ(a.pixel(0, 0), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(b.pixel(0, 0), (Pixel{255, 0, 0, 255}));
  EXPECT_NE(a, b);
  b.setPixel(0, 0, {0, 0, 0, 255});
  EXPECT_EQ(a, b);
  EXPECT_NE(a, a.withScale(2));
}

TEST(Image, ResizingASolidImageKeepsItsColour) {
  // The half-transparent colour shows up rounding errors that an opaque one would hide.
  const Pixel colours[] = {{12, 200, 99, 255}, {255, 0, 0, 128}};
  const int sizes[][2] = {{1, 1}, {3, 7}, {10, 10}, {64, 5}, {200, 150}};
  for (Pixel colour : colours) {
    Image source = Image::solid({17, 10}, colour.color());
    for (auto [w, h] : sizes) {
      Image out = source.resized(w, h);
      ASSERT_EQ(out.width(), w);
      ASSERT_EQ(out.height(), h);
      for (Pixel p : out.pixels()) ASSERT_EQ(p, colour) << w << "x" << h;
    }
  }
}

TEST(Image, ShrinkingAveragesAreasAndTransparencyDoesNotDarken) {
  // Left half red, right half blue: halving keeps each half.
  Image halves(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) halves.setPixel(x, y, x < 2 ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 255, 255});
  Image half = halves.resized(2, 1);
  EXPECT_EQ(half.pixel(0, 0), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(half.pixel(1, 0), (Pixel{0, 0, 255, 255}));
  // Each half contributes 255 / 2 = 127.5, rounded up to 128.
  EXPECT_EQ(halves.resized(1, 1).pixel(0, 0), (Pixel{128, 0, 128, 255}));

  // Red next to transparent black: the blend is half-transparent red, not dark red.
  Image edge(2, 1);
  edge.setPixel(0, 0, {255, 0, 0, 255});
  // Colour is weighted by alpha, so the transparent pixel adds nothing to red; only alpha is
  // halved, 127.5 to 128. A plain average would give red 128.
  EXPECT_EQ(edge.resized(1, 1).pixel(0, 0), (Pixel{255, 0, 0, 128}));
  Image wide = edge.resized(8, 1);
  for (Pixel p : wide.pixels()) {
    // A fully transparent pixel has no visible colour, so its red is left unchecked.
    if (p.alpha > 0) {
      EXPECT_EQ(p.red, 255);
    }
  }
}

TEST(Image, CropIsClippedToTheImage) {
  Image image(4, 3, 2);
  image.setPixel(3, 2, {1, 2, 3, 4});
  // Columns 2 to 3 and rows 1 to 2 remain, so the marked pixel (3, 2) moves to (1, 1).
  Image corner = image.cropped(2, 1, 10, 10);
  EXPECT_EQ(corner.width(), 2);
  EXPECT_EQ(corner.height(), 2);
  EXPECT_EQ(corner.scale(), 2);
  EXPECT_EQ(corner.pixel(1, 1), (Pixel{1, 2, 3, 4}));
  EXPECT_TRUE(image.cropped(5, 0, 2, 2).isEmpty());
  // From -3, two pixels end at -1, short of the image.
  EXPECT_TRUE(image.cropped(-3, -3, 2, 2).isEmpty());
}

TEST(Image, RejectsImpossibleSizes) {
  EXPECT_TRUE(Image(-1, 5).isEmpty());
  EXPECT_TRUE(Image(100000, 100000).isEmpty());
  // A 2 x 2 image needs four pixels, and three are given.
  EXPECT_TRUE(Image::fromPixels(2, 2, std::vector<Pixel>(3)).isEmpty());
  EXPECT_TRUE(Image::solid({2, 2}, Color::black()).resized(0, 3).isEmpty());
}

}  // namespace
}  // namespace kit
