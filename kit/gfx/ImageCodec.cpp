/*
 * Converts between Image and PNG or JPEG bytes through libpng and libjpeg. Decoding runs in two
 * steps: a header function sets up conversion to four bytes per pixel and reports the size, then
 * the caller checks that size, allocates the pixels and lets a row function fill them in place.
 * Encoding hands rows to the library and collects the output in memory. decodeImage picks the
 * decoder from the leading bytes, and the file functions add only reading, writing and the scale
 * taken from the name.
 */
#include "kit/gfx/ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

// libpng and libjpeg report errors by jumping out of the library. Each jump lands in a small
// function below that holds only plain values, so no C++ object is skipped; the callers own
// the buffers and the library structures and release them on every path.

namespace kit {
namespace {

// The codecs cast Pixel arrays to byte pointers, so padding or an extra field in Pixel would shift
// every channel.
static_assert(sizeof(Pixel) == 4, "pixels are read and written as RGBA bytes");

// With both sides at most 65535, the 64-bit product cannot overflow, whatever a header claims.
bool withinLimits(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width <= 65535 && height <= 65535 &&
         width * height <= static_cast<uint64_t>(Image::kMaxPixels);
}

// ---- PNG ----

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

void pngRead(png_structp png, png_bytep out, png_size_t length) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  // offset never exceeds size, so the subtraction cannot wrap; writing the test as offset + length
  // could. png_error does not return, so a short read never reaches the copy.
  if (length > src->size - src->offset) png_error(png, "truncated");
  std::memcpy(out, src->data + src->offset, length);
  src->offset += length;
}

// The io pointer is the Bytes vector that encodePng passed to png_set_write_fn; each block from
// libpng is appended to it.
void pngWrite(png_structp png, png_bytep data, png_size_t length) {
  static_cast<Bytes*>(png_get_io_ptr(png))->insert(static_cast<Bytes*>(png_get_io_ptr(png))->end(), data,
                                                    data + length);
}

// Output goes to memory, so there is nothing to flush.
void pngFlush(png_structp) {}

// Must not return, because libpng does not expect control back after an error. The jump makes the
// running setjmp function return false.
[[noreturn]] void pngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void pngWarn(png_structp, png_const_charp) {}

struct PngHeader {
  png_uint_32 width = 0, height = 0;
  size_t rowBytes = 0;
};

bool pngReadHeader(png_structp png, png_infop info, PngHeader* header) {
  // setjmp has to run again in each function, as a jump into one that has already returned is
  // undefined.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, 65535, 65535);
  png_read_info(png, info);
  const int depth = png_get_bit_depth(png, info);
  const int type = png_get_color_type(png, info);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // These steps bring every colour type to 8-bit RGBA. A 1-bit grey file without tRNS is expanded
  // to 8 bits, turned into RGB and then given an opaque fourth byte.
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (transparency) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // Only for files with neither an alpha channel nor tRNS; the others already get their fourth
  // byte from their own transparency.
  if ((type & PNG_COLOR_MASK_ALPHA) == 0 && !transparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Applies the transformations requested above to info, so it must follow them and come before
  // png_get_rowbytes, which would otherwise give the row size of the file's own format.
  png_read_update_info(png, info);
  header->width = png_get_image_width(png, info);
  header->height = png_get_image_height(png, info);
  header->rowBytes = png_get_rowbytes(png, info);
  return true;
}

bool pngReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  // Reads on to the end chunk, so a file cut off after its pixel data is refused as well.
  png_read_end(png, nullptr);
  return true;
}

bool pngWriteRows(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

// ---- JPEG ----

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  bool truncated;
};

[[noreturn]] void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }

// Warnings are not printed. Running out of data is a warning to libjpeg (it pads the image
// with grey); for us it is a truncated file.
void jpegMessage(j_common_ptr info, int level) {
  // Negative levels are warnings, the others trace messages. Warnings apart from the premature end
  // are ignored and decoding goes on.
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegErrors*>(info->err)->truncated = true;
}

void jpegOutput(j_common_ptr) {}

void jpegInitErrors(JpegErrors& errors) {
  // Fills in all the default handlers, so the three replacements must come after it.
  jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpegFail;
  errors.manager.emit_message = jpegMessage;
  errors.manager.output_message = jpegOutput;
  errors.truncated = false;
}

struct JpegHeader {
  JDIMENSION width = 0, height = 0;
  bool cmyk = false;
  bool inverted = false;
};

bool jpegReadHeader(jpeg_decompress_struct* info, JpegErrors* errors, const uint8_t* data, size_t size,
                    JpegHeader* header) {
  if (setjmp(errors->jump)) return false;
  jpeg_mem_src(info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
  // Checked before jpeg_start_decompress, which allocates working memory according to the image
  // size.
  if (errors->truncated || !withinLimits(info->image_width, info->image_height)) return false;
  header->cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
  header->inverted = info->saw_Adobe_marker != 0;
  // libjpeg turns YCCK into CMYK but not CMYK into RGB, so those files are read as CMYK and
  // converted in jpegReadRows. For the rest, JCS_EXT_RGBA from libjpeg-turbo writes opaque RGBA
  // directly.
  info->out_color_space = header->cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(info);
  // The row buffer is laid out for four bytes per pixel; another count would not fit its stride.
  if (info->output_components != 4) return false;
  header->width = info->output_width;
  header->height = info->output_height;
  return true;
}

bool jpegReadRows(jpeg_decompress_struct* info, JpegErrors* errors, uint8_t* out, const JpegHeader* header) {
  if (setjmp(errors->jump)) return false;
  const size_t stride = static_cast<size_t>(header->width) * 4;
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = out + static_cast<size_t>(info->output_scanline) * stride;
    if (jpeg_read_scanlines(info, &row, 1) != 1) return false;
    if (!header->cmyk) continue;
    for (size_t x = 0; x < stride; x += 4) {
      // Files with an Adobe marker are taken as inverted, where 255 means no ink, so their values
      // already measure light; the others are flipped first. Light from ink and from black
      // multiply: 200 and 128 give (200 * 128 + 127) / 255 = 100.
      unsigned k = header->inverted ? row[x + 3] : 255u - row[x + 3];
      for (size_t c = 0; c < 3; ++c) {
        unsigned v = header->inverted ? row[x + c] : 255u - row[x + c];
        row[x + c] = static_cast<uint8_t>((v * k + 127) / 255);
      }
      // The fourth byte held black until here and becomes opaque alpha, which completes the Pixel
      // in place.
      row[x + 3] = 255;
    }
  }
  jpeg_finish_decompress(info);
  // Missing data raises only a warning and the rows still fill up, so the flag is what tells a
  // padded picture from a whole one.
  return !errors->truncated;
}

bool jpegWriteRows(jpeg_compress_struct* info, JpegErrors* errors, const uint8_t* rgb, int width, int height,
                   int quality, unsigned char** buffer, unsigned long* size) {
  if (setjmp(errors->jump)) return false;
  jpeg_mem_dest(info, buffer, size);
  info->image_width = static_cast<JDIMENSION>(width);
  info->image_height = static_cast<JDIMENSION>(height);
  info->input_components = 3;
  info->in_color_space = JCS_RGB;
  // Picks its defaults from in_color_space, so that must be set before, and resets the quality
  // tables, so jpeg_set_quality must come after.
  jpeg_set_defaults(info);
  jpeg_set_quality(info, quality, TRUE);
  jpeg_start_compress(info, TRUE);
  const size_t stride = static_cast<size_t>(width) * 3;
  while (info->next_scanline < info->image_height) {
    // The cast is needed only because the libjpeg row type is not const; the compressor reads from
    // the row.
    JSAMPROW row = const_cast<uint8_t*>(rgb) + static_cast<size_t>(info->next_scanline) * stride;
    jpeg_write_scanlines(info, &row, 1);
  }
  jpeg_finish_compress(info);
  return true;
}

bool isPng(std::span<const uint8_t> data) {
  return data.size() >= 8 && png_sig_cmp(data.data(), 0, 8) == 0;
}

bool isJpeg(std::span<const uint8_t> data) { return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8; }

}  // namespace

Bytes encodePng(const Image& image) {
  Bytes out;
  if (image.isEmpty()) return out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngWarn);
  if (!png) return out;
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows(static_cast<size_t>(image.height()));
  // The rows point straight into the image's own pixels, without a copy. libpng wants non-const
  // pointers but does not change the rows here.
  auto* base = reinterpret_cast<png_bytep>(const_cast<Pixel*>(image.pixels().data()));
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = base + y * static_cast<size_t>(image.width()) * 4;
  bool ok = info != nullptr;
  if (ok) {
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    ok = pngWriteRows(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()),
                      rows.data());
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  // A failure midway leaves the first chunks in out; clearing them keeps the promise that empty
  // bytes mean failure.
  if (!ok) out.clear();
  return out;
}

std::optional<Image> decodePng(std::span<const uint8_t> data, int scale) {
  if (!isPng(data)) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngWarn);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  PngSource source{data.data(), data.size(), 0};
  PngHeader header;
  std::vector<Pixel> pixels;
  bool ok = info != nullptr;
  if (ok) {
    png_set_read_fn(png, &source, pngRead);
    // Size and row length are checked before allocating. The row length must be width * 4, since
    // libpng writes that many bytes through each row pointer into pixels.
    ok = pngReadHeader(png, info, &header) && withinLimits(header.width, header.height) &&
         header.rowBytes == static_cast<size_t>(header.width) * 4;
  }
  if (ok) {
    pixels.resize(static_cast<size_t>(header.width) * header.height);
    std::vector<png_bytep> rows(header.height);
    auto* base = reinterpret_cast<png_bytep>(pixels.data());
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = base + y * header.rowBytes;
    ok = pngReadRows(png, rows.data());
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  if (!ok) return std::nullopt;
  return Image::fromPixels(static_cast<int>(header.width), static_cast<int>(header.height), std::move(pixels), scale);
}

Bytes encodeJpeg(const Image& image, double quality) {
  Bytes out;
  if (image.isEmpty()) return out;
  // Maps 0..1 to 0..100, so 0.8 gives 80. NaN would pass through the clamp and has no integer
  // value, so it gets 75; a result of 0 is raised to 1 in the call below.
  const int q = std::isnan(quality) ? 75 : static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
  std::vector<uint8_t> rgb;
  rgb.reserve(image.pixels().size() * 3);
  for (const Pixel& p : image.pixels()) {
    // Over white: c * a + 255 * (1 - a).
    const unsigned a = p.alpha;
    // Adding 127 rounds to nearest. For c = 100 and a = 128: (12800 + 32385 + 127) / 255 = 177.
    for (unsigned c : {p.red, p.green, p.blue}) rgb.push_back(static_cast<uint8_t>((c * a + 255 * (255 - a) + 127) / 255));
  }
  jpeg_compress_struct info{};
  JpegErrors errors;
  jpegInitErrors(errors);
  // Must be set before jpeg_create_compress, which already reports its errors through it.
  info.err = &errors.manager;
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  bool ok = jpegWriteRows(&info, &errors, rgb.data(), image.width(), image.height(), std::max(q, 1), &buffer, &size);
  jpeg_destroy_compress(&info);
  if (ok && buffer) out.assign(buffer, buffer + size);
  // jpeg_mem_dest allocates the buffer with malloc, hence free and not delete.
  std::free(buffer);
  return out;
}

std::optional<Image> decodeJpeg(std::span<const uint8_t> data, int scale) {
  if (!isJpeg(data)) return std::nullopt;
  jpeg_decompress_struct info{};
  JpegErrors errors;
  jpegInitErrors(errors);
  info.err = &errors.manager;
  jpeg_create_decompress(&info);
  JpegHeader header;
  std::vector<Pixel> pixels;
  // jpegReadHeader tests the size stated in the file; this tests the output size, which decides
  // how much is allocated.
  bool ok = jpegReadHeader(&info, &errors, data.data(), data.size(), &header) &&
            withinLimits(header.width, header.height);
  if (ok) {
    pixels.resize(static_cast<size_t>(header.width) * header.height);
    ok = jpegReadRows(&info, &errors, reinterpret_cast<uint8_t*>(pixels.data()), &header);
  }
  jpeg_destroy_decompress(&info);
  if (!ok) return std::nullopt;
  return Image::fromPixels(static_cast<int>(header.width), static_cast<int>(header.height), std::move(pixels), scale);
}

std::optional<Image> decodeImage(std::span<const uint8_t> data, int scale) {
  if (isPng(data)) return decodePng(data, scale);
  if (isJpeg(data)) return decodeJpeg(data, scale);
  return std::nullopt;
}

std::optional<Image> imageFromFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  Bytes data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
  int scale = 1;
  if (name.ends_with("@2x")) scale = 2;
  if (name.ends_with("@3x")) scale = 3;
  return decodeImage(data, scale);
}

bool writePng(const Image& image, const std::string& path) {
  // Encoded before the file is opened, so an image that cannot be encoded leaves an existing file
  // untouched.
  Bytes data = encodePng(image);
  if (data.empty()) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // Closing flushes the buffered bytes, so a full disk may show only now; fail() must be asked
  // afterwards. It also reports a file that could not be opened.
  file.close();
  return !file.fail();
}

}  // namespace kit
