/*
 * Works out how large a picture is in points, so that a view can be laid out without drawing it.
 * One path uses the image a reference holds, or else the first bundle file whose size can be read,
 * and tries a PNG's header before a full decode. The other takes a canvas size from the artwork
 * catalogue, which is kept between calls under a mutex. Both give nullopt when they find no size.
 */
#include "kit/ui/ImageSize.h"

#include "kit/core/Bundle.h"
#include "kit/core/Runtime.h"
#include "kit/gfx/Artwork.h"
#include "kit/gfx/ImageCodec.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kit {
namespace {

int scaleOf(const std::filesystem::path& path) {
  const std::string stem = path.stem().string();
  if (stem.ends_with("@2x")) return 2;
  if (stem.ends_with("@3x")) return 3;
  return 1;
}

// A PNG's size in pixels from its header alone, so a layout never decodes the picture.
std::optional<std::pair<uint32_t, uint32_t>> pngPixels(const std::filesystem::path& path) {
  // The 24 bytes hold the 8-byte signature, the first chunk's length and type (4 bytes each), then
  // width and height, high byte first: 00 00 01 40 is 320. A shorter file fails the read and has
  // no size here.
  std::ifstream in(path, std::ios::binary);
  std::array<unsigned char, 24> head{};
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
  static constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!std::equal(kSignature.begin(), kSignature.end(), head.begin())) return std::nullopt;
  if (std::string(head.begin() + 12, head.begin() + 16) != "IHDR") return std::nullopt;
  auto be = [&](size_t at) {
    return (uint32_t{head[at]} << 24) | (uint32_t{head[at + 1]} << 16) | (uint32_t{head[at + 2]} << 8) | head[at + 3];
  };
  uint32_t w = be(16), h = be(20);
  if (w == 0 || h == 0) return std::nullopt;
  return std::pair{w, h};
}

}  // namespace

std::optional<Size> naturalImageSize(const ImageRef& ref) {
  if (ref.image) {
    if (ref.image->isEmpty()) return std::nullopt;
    return ref.image->size();
  }
  if (ref.name.empty() || !Runtime::exists()) return std::nullopt;
  const Bundle& bundle = Runtime::current().bundle();
  const std::string& name = ref.name;
  std::vector<std::pair<std::string, std::string>> tries;
  if (name.ends_with(".png") || name.ends_with(".jpg") || name.ends_with(".jpeg")) tries.push_back({name, ""});
  for (const char* suffix : {"@2x", "", "@3x"}) {
    tries.push_back({name + suffix, "png"});
    tries.push_back({name + suffix, "jpg"});
  }
  for (const auto& [file, ext] : tries) {
    auto path = bundle.path(file, ext);
    if (!path) continue;
    // The scale comes from the file found, not from the name asked for. It is a double so that odd
    // pixel counts keep their half: 75 pixels in an @2x file are 37.5 points.
    const double scale = scaleOf(*path);
    if (auto px = pngPixels(*path)) return Size{px->first / scale, px->second / scale};
    if (auto picture = imageFromFile(path->string())) return picture->size();
  }
  return std::nullopt;
}

std::optional<Size> artworkImageSize(std::string_view name) {
  if (name.empty() || !Runtime::exists()) return std::nullopt;
  const std::filesystem::path folder = Runtime::current().bundle().folder() / "artwork";
  // The catalogue is read once per folder and file time, not at every layout.
  struct Read {
    std::filesystem::file_time_type stamp;
    std::shared_ptr<const Artwork> artwork;
  };
  static std::mutex mutex;
  static std::map<std::filesystem::path, Read> read;
  std::error_code error;
  const auto stamp = std::filesystem::last_write_time(folder / "catalogue.json", error);
  if (error) return std::nullopt;
  std::shared_ptr<const Artwork> artwork;
  {
    std::lock_guard lock(mutex);
    Read& slot = read[folder];
    // Reading under the lock keeps two threads from loading the same catalogue twice. A changed
    // file time replaces the slot.
    if (!slot.artwork || slot.stamp != stamp) slot = {stamp, std::make_shared<const Artwork>(folder)};
    // This copy keeps the catalogue alive for the lookup below, even if another thread replaces
    // the slot meanwhile.
    artwork = slot.artwork;
  }
  const Artwork::Entry* e = artwork->entry(name);
  // Written as a negated test so that a NaN side is refused along with zero and negative ones.
  if (!e || !(e->canvas.width > 0) || !(e->canvas.height > 0)) return std::nullopt;
  return e->canvas;
}

}  // namespace kit
