#pragma once
// A text field without the edit menu: it offers no cut, copy, paste or selection
// action, so nothing can be pasted into it; typing and deleting work as usual. The kit
// has one system version, so the field answers no to every edit action, the menu hidden.
#include "kit/ui/TextField.h"

namespace tarnwel {

using TWLEditAction = kit::EditAction;

class TWLNoMenuTextField final : public kit::TextField {
public:
  explicit TWLNoMenuTextField(kit::Rect frame = {}) : kit::TextField(frame) { setEditMenuEnabled(false); }
  static std::shared_ptr<TWLNoMenuTextField> make(kit::Rect frame = {}) {
    return std::make_shared<TWLNoMenuTextField>(frame);
  }
};

}  // namespace tarnwel
