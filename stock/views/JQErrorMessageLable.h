#pragma once
// A label that slides an error message into view: a new message drops the label 18
// points over half a second, holds it for two seconds and slides it back over half a
// second. A message set while it slides only replaces the text.
#include "kit/ui/Label.h"

namespace stock {

class JQErrorMessageLable final : public kit::Label {
public:
  using kit::Label::Label;
  static std::shared_ptr<JQErrorMessageLable> make(kit::Rect frame = {}) {
    return std::make_shared<JQErrorMessageLable>(frame);
  }
  std::string_view kind() const override { return "JQErrorMessageLable"; }

  const std::string& message() const { return message_; }
  void setMessage(std::string message);
  // True from the start of a slide until the label is back at rest.
  bool isSliding() const { return isFinish_; }

private:
  std::string message_;
  bool isFinish_ = false;
};

}  // namespace stock
