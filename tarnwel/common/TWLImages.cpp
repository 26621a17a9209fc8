/*
 * Finds the pictures behind names and references and lays out a button from their sizes. The size
 * lookup goes from the cheapest source to the last resort, and the button builder relies on it for
 * its frame and its title inset. Bundle pictures are read from their files on each call, as
 * nothing is cached here.
 */
#include "tarnwel/common/TWLImages.h"

#include "kit/core/Bundle.h"
#include "kit/core/Runtime.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/gfx/TextMetrics.h"
#include "kit/ui/ImageSize.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tarnwel {

std::optional<kit::Image> bundleImage(std::string_view name) {
  // The bundle is reached through the Runtime, so this test must come before the next line.
  if (name.empty() || !kit::Runtime::exists()) return std::nullopt;
  const kit::Bundle& bundle = kit::Runtime::current().bundle();
  std::string base(name);
  std::vector<std::pair<std::string, std::string>> tries;
  if (base.ends_with(".png") || base.ends_with(".jpg") || base.ends_with(".jpeg")) tries.emplace_back(base, "");
  // For "card" this tries card@2x, card and card@3x in that order, each as png and then as jpg.
  for (const char* suffix : {"@2x", "", "@3x"})
    for (const char* ext : {"png", "jpg"}) tries.emplace_back(base + suffix, ext);
  // A file that exists but cannot be decoded does not end the search; the next candidate is tried.
  for (const auto& [file, ext] : tries)
    if (auto path = bundle.path(file, ext))
      if (auto picture = kit::imageFromFile(path->string())) return picture;
  return std::nullopt;
}

kit::Size imageSize(const kit::ImageRef& ref) {
  // A held picture wins over its name, so no file is read for it.
  if (const kit::Image* picture = pictureOf(ref)) return picture->size();
  if (auto picture = bundleImage(ref.name)) return picture->size();
  // A picture the artwork draws has no file: its size is the one the catalogue gives it.
  if (auto drawn = kit::artworkImageSize(ref.name)) return *drawn;
  return {};
}

std::shared_ptr<kit::Button> buttonWithImage(kit::ImageRef image, std::string title) {
  const kit::Font font = kit::Font::named("ArialMT", 16);
  const kit::Size imageSz = imageSize(image);
  const double titleWidth = kit::TextMetrics::width(title, font);
  const double titleHeight = kit::TextMetrics::height(title, font, 0);
  // A title 64 wide and an image 20 wide give a width of 64 + 20 + 35 = 119; the taller of the two
  // sets the height.
  auto button = kit::Button::make({0, 0, titleWidth + imageSz.width + 35, std::max(titleHeight, imageSz.height)});
  // Image and title are set alike for both states, so a press swaps neither.
  button->setImage(image, kit::ControlState::Normal);
  button->setImage(image, kit::ControlState::Highlighted);
  button->setTitle(title, kit::ControlState::Normal);
  button->setTitle(title, kit::ControlState::Highlighted);
  button->setTitleColor(kit::Color::white(1.0 / 3), kit::ControlState::Normal);
  button->titleLabel()->setFont(font);
  button->setTitleInsets({0, imageSz.width / 2, 0, 0});
  return button;
}

}  // namespace tarnwel
