#pragma once
// The navigation bar title of the stock and index detail screens: the name above, the
// market letters and code below ("SH600000" for Shanghai, "SZ" for any other market).
#include "kit/ui/Label.h"
#include "kit/ui/View.h"
#include "stock/foundation/JQStock.h"

#include <memory>
#include <optional>

namespace stock {

class JQStockTitleView final : public kit::View {
public:
  explicit JQStockTitleView(kit::Rect frame);
  std::string_view kind() const override { return "JQStockTitleView"; }

  const std::optional<JQStock>& stock() const { return stock_; }
  void setStock(const JQStock& stock);
  const std::shared_ptr<kit::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<kit::Label>& codeLabel() const { return codeLabel_; }

  void layoutSubviews() override;

private:
  std::optional<JQStock> stock_;
  std::shared_ptr<kit::Label> nameLabel_;
  std::shared_ptr<kit::Label> codeLabel_;
};

}  // namespace stock
