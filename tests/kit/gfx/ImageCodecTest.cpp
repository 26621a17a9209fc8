/*
 * Sends small generated pictures through the PNG and JPEG encoders and back, in memory or by way
 * of a file. PNG has to return the same pixels, while JPEG is lossy and is held to an error bound
 * on opaque pictures. The last test feeds damaged data, cut or altered from a fresh encoding or
 * built by hand, to both decoders and to the one that detects the format, and expects no image.
 */
#include "kit/gfx/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kit {
namespace {

// A smooth picture with translucent corners: every channel varies.
Image sample(int w = 64, int h = 48) {
  // The scale of 2 takes part in equality, so a test must decode at 2 or call withScale before
  // comparing. Both sides must exceed 1, as the ramps divide by w - 1 and h - 1.
  Image image(w, h, 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y,
                     {static_cast<uint8_t>(x * 255 / (w - 1)), static_cast<uint8_t>(y * 255 / (h - 1)),
                      static_cast<uint8_t>(128 + (x - y) / 2), static_cast<uint8_t>(x < 4 && y < 4 ? 60 : 255)});
  return image;
}

// JPEG stores no alpha, so the translucent corner would come back blended with white and spoil the
// colour comparison.
Image opaque(Image image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      Pixel p = image.pixel(x, y);
      p.alpha = 255;
      image.setPixel(x, y, p);
    }
  return image;
}

uint32_t crc32(const uint8_t* data, size_t n) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in only for a set bit.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

void putBigEndian(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

TEST(ImageCodec, PngRoundTripKeepsEveryPixelIncludingTranslucentOnes) {
  Image image = sample();
  Bytes png = encodePng(image);
  ASSERT_FALSE(png.empty());
  auto back = decodePng(png, 2);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, image);
  auto viaSniffing = decodeImage(png);
  ASSERT_TRUE(viaSniffing);
  // Only the scale is checked here: decodeImage is given none and yields 1, so the result can't
  // equal the sample at 2.
  EXPECT_EQ(viaSniffing->scale(), 1);
  EXPECT_TRUE(encodePng(Image()).empty());
}

TEST(ImageCodec, PngFilesCarryTheirScaleInTheirName) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "kit-gfx-png";
  std::filesystem::create_directories(dir);
  Image image = sample(5, 3);
  const std::string path = (dir / "icon@3x.png").string();
  ASSERT_TRUE(writePng(image, path));
  auto back = imageFromFile(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->scale(), 3);
  EXPECT_EQ(*back, image.withScale(3));
  EXPECT_FALSE(imageFromFile((dir / "missing.png").string()));
  EXPECT_FALSE(writePng(image, (dir / "no-such-dir" / "x.png").string()));
  std::filesystem::remove_all(dir);
}

TEST(ImageCodec, JpegRoundTripIsCloseAndLowQualityIsSmaller) {
  Image image = opaque(sample());
  Bytes good = encodeJpeg(image, 0.9);
  Bytes poor = encodeJpeg(image, 0.1);
  ASSERT_FALSE(good.empty());
  EXPECT_LT(poor.size(), good.size());
  auto back = decodeJpeg(good);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->width(), image.width());
  ASSERT_EQ(back->height(), image.height());
  int worst = 0;
  double total = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      Pixel a = image.pixel(x, y), b = back->pixel(x, y);
      EXPECT_EQ(b.alpha, 255);
      // The subtraction is done in int, so a negative difference survives until abs.
      for (int d : {a.red - b.red, a.green - b.green, a.blue - b.blue}) {
        worst = std::max(worst, std::abs(d));
        total += std::abs(d);
      }
    }
  EXPECT_LE(worst, 16);
  // The mean is taken over 64 * 48 * 3 = 9216 channel values, so the total may reach 18432.
  EXPECT_LE(total / (image.width() * image.height() * 3), 2.0);
  EXPECT_TRUE(decodeImage(good));
}

TEST(ImageCodec, JpegLaysTranslucentPixelsOverWhite) {
  // The hidden colour is black: dropping the alpha without blending would give a red near 0, not
  // near 255.
  auto back = decodeJpeg(encodeJpeg(Image::solid({8, 8}, Color::black().withAlpha(0)), 1.0));
  ASSERT_TRUE(back);
  EXPECT_GE(back->pixel(4, 4).red, 250);
}

TEST(ImageCodec, DecodersRejectGarbageTruncationAndCorruption) {
  const Bytes png = encodePng(sample());
  const Bytes jpeg = encodeJpeg(opaque(sample()), 0.8);
  // n must not exceed the size of b. Cutting a PNG at 33 keeps its 8-byte signature and the
  // 25-byte header chunk.
  auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<ptrdiff_t>(n)); };
  Bytes flippedPng = png;
  flippedPng[png.size() / 2] ^= 0x55;  // inside the image data: its checksum fails
  Bytes hugePng = png;                 // a header asking for 20000 x 20000 pixels
  putBigEndian(hugePng, 16, 20000);
  putBigEndian(hugePng, 20, 20000);
  // The header's checksum covers its 4-byte type and 13 data bytes, from offset 12. It is
  // recomputed so that the size, not a stale checksum, is what gets the data refused.
  putBigEndian(hugePng, 29, crc32(&hugePng[12], 17));

  struct Case {
    const char* name;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"png signature only", cut(png, 8)},
      {"png header only", cut(png, 33)},
      {"png half", cut(png, png.size() / 2)},
      {"png without end", cut(png, png.size() - 1)},
      {"png corrupted", flippedPng},
      {"png too large", hugePng},
      {"jpeg start only", Bytes{0xFF, 0xD8, 0xFF}},
      {"jpeg header garbage", [] { Bytes b{0xFF, 0xD8, 0xFF, 0xE0}; b.resize(300, 0x41); return b; }()},
      {"jpeg half", cut(jpeg, jpeg.size() / 2)},
      {"jpeg without end", cut(jpeg, jpeg.size() - 2)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(decodePng(c.data)) << c.name;
    EXPECT_FALSE(decodeJpeg(c.data)) << c.name;
    EXPECT_FALSE(decodeImage(c.data)) << c.name;
  }
}

}  // namespace
}  // namespace kit
