/*
 * Helps views with installing, fading, clearing and picture making. writePicture prepares a white
 * canvas and passes it to display, which paints the view's background and lets the JQDrawing draw
 * on top. imageWithColor takes its pixel scale from screenScale.
 */
#include "stock/views/JQViewUtils.h"

#include "kit/gfx/CairoCanvas.h"
#include "kit/core/Runtime.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/ui/UiContext.h"
#include "stock/views/JQDrawing.h"

#include <cmath>
#include <cstdio>
#include <type_traits>

namespace stock {
namespace {

// Puts the picture into the reference, whichever way the reference keeps it.
template <class Ref>
void attachPicture(Ref& ref, const kit::Image& picture) {
  using Held = std::remove_cvref_t<decltype(ref.image)>;
  // The branch not taken is dropped at compile time because its condition depends on Ref, so only
  // the assignment that fits the member's type has to compile.
  if constexpr (std::is_same_v<Held, std::optional<kit::Image>>) {
    ref.image = picture;
  } else {
    ref.image = std::make_shared<const kit::Image>(picture);
  }
}

}  // namespace

kit::ImageRef JQViewUtils::imageRef(std::string name, const kit::Image& picture) {
  kit::ImageRef ref{std::move(name)};
  attachPicture(ref, picture);
  return ref;
}

void JQViewUtils::installView(const std::shared_ptr<kit::View>& view, kit::View& superview) {
  if (!view) return;
  superview.addSubview(view);
  // Uses bounds, not frame, because a subview is placed in its superview's own coordinates.
  view->setFrame(superview.bounds());
  view->setAutoresizingMask(kit::FlexibleSize);
}

kit::Image JQViewUtils::imageWithColor(const kit::Color& color, kit::Size size) {
  return kit::Image::solid(size, color, static_cast<int>(screenScale()));
}

void JQViewUtils::fadeView(const std::shared_ptr<kit::View>& view, bool shown) {
  if (!view) return;
  if (shown) {
    if (!view->isHidden()) return;
    // Alpha drops to 0 before the view is unhidden, so it cannot flash at full strength while the
    // fade waits on the main queue.
    view->setAlpha(0);
    view->setHidden(false);
  }
  // A waiting fade must not keep the view alive, so each step locks the pointer again and does
  // nothing if the view is gone.
  std::weak_ptr<kit::View> weak = view;
  kit::dispatchToMain([weak, shown] {
    kit::View::animate(
        std::chrono::milliseconds(300),
        [weak, shown] {
          if (auto v = weak.lock()) v->setAlpha(shown ? 1 : 0);
        },
        [weak, shown](bool) {
          if (auto v = weak.lock(); v && !shown) v->setHidden(true);
        });
  });
}

void JQViewUtils::clearSubviewsInSuperView(kit::View& view) {
  // Walks a list of its own, since each removal changes the view's list.
  auto subviews = view.subviews();
  for (auto& subview : subviews) subview->removeFromSuperview();
}

double JQViewUtils::screenScale() {
  return kit::UiContext::exists() ? kit::UiContext::current().profile().scale : 1.0;
}

void JQViewUtils::display(kit::View& view, JQDrawing& drawing, kit::Canvas& canvas) {
  kit::Rect bounds{0, 0, view.bounds().width(), view.bounds().height()};
  if (!view.backgroundColor().isClear()) {
    canvas.setFillColor(view.backgroundColor());
    canvas.fillRect(bounds);
  }
  drawing.drawRect(canvas, bounds);
}

bool JQViewUtils::writePicture(kit::View& view, JQDrawing& drawing, const std::string& path, int scale) {
  // Rounded up so a partial pixel is not cut off: 100.3 points at scale 2 need 201 pixels.
  int width = static_cast<int>(std::ceil(view.bounds().width() * scale));
  int height = static_cast<int>(std::ceil(view.bounds().height() * scale));
  kit::CairoCanvas canvas(width, height, scale);
  canvas.setFillColor(kit::Color::white());
  canvas.fillRect({0, 0, view.bounds().width(), view.bounds().height()});
  display(view, drawing, canvas);
  return kit::writePng(canvas.image(), path);
}

// Text beyond 63 characters is cut, which takes a magnitude of around 1e60.
std::string jqTwoDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace stock
