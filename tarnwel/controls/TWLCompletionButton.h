#pragma once
// The application's "done" buttons: purple, 291 x 43 points centred across the
// screen (callers move it into place), and its red twin as wide as the screen and
// 49.5 points high. The frame given is ignored: both size themselves.
#include "kit/ui/Button.h"

namespace tarnwel {

class TWLCompletionButton final : public kit::Button {
public:
  explicit TWLCompletionButton(kit::Rect ignored = {});
  static std::shared_ptr<TWLCompletionButton> make(kit::Rect ignored = {}) {
    return std::make_shared<TWLCompletionButton>(ignored);
  }
};

class TWLRedCompletionButton final : public kit::Button {
public:
  explicit TWLRedCompletionButton(kit::Rect ignored = {});
  static std::shared_ptr<TWLRedCompletionButton> make(kit::Rect ignored = {}) {
    return std::make_shared<TWLRedCompletionButton>(ignored);
  }
};

}  // namespace tarnwel
