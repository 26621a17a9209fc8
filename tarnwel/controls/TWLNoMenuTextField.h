#pragma once
// A text field without the edit menu: it offers no cut, copy, paste or selection
// action, so nothing can be pasted into it; typing and deleting work as usual.
#include "kit/ui/TextField.h"

#include <string_view>

namespace tarnwel {

enum class TWLEditAction { Cut, Copy, Paste, Select, SelectAll };

class TWLNoMenuTextField final : public kit::TextField {
public:
  using kit::TextField::TextField;
  static std::shared_ptr<TWLNoMenuTextField> make(kit::Rect frame = {}) {
    return std::make_shared<TWLNoMenuTextField>(frame);
  }

  // The menu is kept away: no action is offered.
  bool canPerformAction(TWLEditAction) const { return false; }
  // Pasting needs the menu, so it never happens.
  bool paste(std::string_view) { return false; }
};

}  // namespace tarnwel
