#pragma once
// PNG and JPEG encoding and decoding. Decoders take bytes from outside (files, replies) and
// return nothing for anything they cannot read whole: garbage, a truncated file, a file
// larger than Image::kMaxPixels. Encoders return empty bytes for an empty image.
#include "kit/gfx/Image.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kit {

using Bytes = std::vector<uint8_t>;

// Lossless, 8-bit RGBA.
Bytes encodePng(const Image& image);
std::optional<Image> decodePng(std::span<const uint8_t> data, int scale = 1);

// Quality from 0 (smallest) to 1 (best). JPEG has no alpha: translucent pixels are laid
// over white.
Bytes encodeJpeg(const Image& image, double quality);
std::optional<Image> decodeJpeg(std::span<const uint8_t> data, int scale = 1);

// PNG or JPEG, told apart by their signatures.
std::optional<Image> decodeImage(std::span<const uint8_t> data, int scale = 1);

// Reads a PNG or JPEG file. A name ending in "@2x" or "@3x" before the extension gives the
// image that scale.
std::optional<Image> imageFromFile(const std::string& path);
// Writes the image as PNG; false when it could not be written.
bool writePng(const Image& image, const std::string& path);

}  // namespace kit
