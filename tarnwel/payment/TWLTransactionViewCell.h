#pragma once
// One row of the transaction records: the transaction's name and signed amount on the
// first line, its note and date on the second, a grey line under them. The sign and
// the amount's colour follow the record kind (income, expenditure, withdrawal,
// convenience services). The subviews are built at the cell's first layout, from the
// texts set before.
#include "kit/gfx/Color.h"
#include "kit/ui/TableCell.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class ImageView;
class Label;
}  // namespace kit

namespace tarnwel {

class TWLTransactionViewCell final : public kit::TableCell {
public:
  struct AmountStyle {
    std::string sign;
    std::optional<kit::Color> color;  // none: the label's default colour
  };
  // The sign and colour of an amount of the kind; `goodFarmFlag` is the record's
  // merchant id (a convenience record of the collection service is income).
  static AmountStyle amountStyle(int transactionType, const std::string& goodFarmFlag);

  TWLTransactionViewCell() : kit::TableCell(kit::CellStyle::Default) {}

  int transactionType() const { return transactionType_; }
  void setTransactionType(int type) { transactionType_ = type; }
  const std::string& transactionTitle() const { return transactionTitle_; }
  void setTransactionTitle(std::string text) { transactionTitle_ = std::move(text); }
  const std::string& price() const { return price_; }
  void setPrice(std::string text) { price_ = std::move(text); }
  const std::string& description() const { return description_; }
  void setDescription(std::string text) { description_ = std::move(text); }
  const std::string& date() const { return date_; }
  void setDate(std::string text) { date_ = std::move(text); }
  const std::string& goodFarmFlag() const { return goodFarmFlag_; }
  void setGoodFarmFlag(std::string text) { goodFarmFlag_ = std::move(text); }

  // Built at the first layout; nullptr before.
  const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<kit::Label>& amountLabel() const { return amountLabel_; }
  const std::shared_ptr<kit::Label>& descriptionLabel() const { return descriptionLabel_; }
  const std::shared_ptr<kit::Label>& dateLabel() const { return dateLabel_; }
  const std::shared_ptr<kit::ImageView>& dateIcon() const { return dateIcon_; }

  void layoutSubviews() override;

private:
  void build();

  int transactionType_ = 0;
  std::string transactionTitle_;
  std::string price_;
  std::string description_;
  std::string date_;
  std::string goodFarmFlag_;
  std::shared_ptr<kit::Label> titleLabel_;
  std::shared_ptr<kit::Label> amountLabel_;
  std::shared_ptr<kit::Label> descriptionLabel_;
  std::shared_ptr<kit::Label> dateLabel_;
  std::shared_ptr<kit::ImageView> dateIcon_;
};

}  // namespace tarnwel
