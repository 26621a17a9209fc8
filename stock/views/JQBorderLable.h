#pragma once
// A label with a uniform outer border (in pixels) and corner radius.
#include "kit/ui/Label.h"
#include "stock/views/JQBorderView.h"

namespace stock {

class JQBorderLable final : public JQBordered<kit::Label> {
public:
  using JQBordered<kit::Label>::JQBordered;
  std::string_view kind() const override { return "JQBorderLable"; }
};

}  // namespace stock
