// The picture makers that draw (kept apart from the view code: they draw through cairo).
#include "kit/gfx/CairoCanvas.h"
#include "kit/gfx/TextMetrics.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLImages.h"

#include <algorithm>
#include <cmath>

namespace tarnwel {

namespace {
// A fractional scale is cut to a whole number, and 2 stands in where there is no UI context.
int screenScale() { return kit::UiContext::exists() ? static_cast<int>(kit::UiContext::current().profile().scale) : 2; }
}  // namespace

kit::Image imageWithColor(const kit::Image& picture, const kit::Color& color) {
  kit::Image out(picture.width(), picture.height(), picture.scale());
  const kit::Pixel tint = kit::Pixel::from(color);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      kit::Pixel p = tint;
      // Multiplies two alphas in the range 0 to 255; adding 127 before the division rounds to the
      // nearest value. For 200 and 200 this is 40127 / 255 = 157, where plain division would give
      // 156.
      p.alpha = static_cast<uint8_t>((picture.pixel(x, y).alpha * tint.alpha + 127) / 255);
      out.setPixel(x, y, p);
    }
  return out;
}

kit::Image imageFromImage(const kit::Image& picture, std::string_view text, const kit::Color& color) {
  const kit::Font font = kit::Font::system(14);
  const kit::Size textSize = kit::TextMetrics::size(text, font, 0);
  const kit::Size imageSz = picture.size();
  const int height = static_cast<int>(std::max(textSize.height, imageSz.height));
  // Cut to whole points: a text 60.4 wide beside an image 20 wide gives 85.
  const int width = static_cast<int>(textSize.width + imageSz.width + 5);
  const int scale = screenScale();
  // The canvas is sized in pixels while the drawing below uses points: 85 points at scale 2 make
  // 170 pixels.
  kit::CairoCanvas canvas(width * scale, height * scale, scale);
  // The text's top is cut to a whole point: a height of 24 with text 17 high gives 3, not 3.5.
  canvas.drawText(text, {imageSz.width + 5, static_cast<double>(static_cast<int>((height - textSize.height) / 2))},
                  font, color);
  if (!picture.isEmpty()) canvas.drawImage(picture, {0, (height - imageSz.height) / 2, imageSz.width, imageSz.height});
  return canvas.image();
}

}  // namespace tarnwel
