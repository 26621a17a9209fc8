#pragma once
// One row of the wealth product list: name, expected annual rate, the sold-share bar,
// the open amount over the product size, the minimum investment, the term, the
// repayment type and a live sale countdown. The countdown runs from a deadline on the
// application's clock, one timer per row, and stops with the row (or at zero).
#include "kit/core/Time.h"
#include "kit/ui/TableCell.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class Label;
class ProgressView;
class Timer;
}  // namespace kit

namespace tarnwel {

// The text of a repayment type code: 1, 2 or 3; empty for any other.
std::string twlWealthRepaymentType(const std::string& code);

class TWLFinancialTableViewCell final : public kit::TableCell {
public:
  TWLFinancialTableViewCell();
  ~TWLFinancialTableViewCell() override;

  std::string productTypeStr;         // already shortened by the list
  std::string expectedRateNumberStr;  // hundredths of a percent
  std::string typeStateStr;
  std::string startPrice;  // fen
  std::string timeLimitNumberStr;
  std::string dayStr;
  std::string timeNumberStr;  // seconds left in the sale
  std::string productPrice;   // yuan
  double proportion = 0;
  std::string surplusStr;

  // Builds the content from the properties and starts the countdown; building again
  // replaces the content and restarts the one countdown.
  void build();
  void stopTime();

  // Seconds left after the last tick ("%d.00"); nothing before a tick found time left.
  const std::optional<std::string>& cellCurTime() const { return cellCurTime_; }
  const std::shared_ptr<kit::Label>& timeNumberLable() const { return timeNumberLable_; }
  bool isCounting() const { return timer_ != nullptr; }

private:
  void startTime();
  void tick();

  std::shared_ptr<kit::Label> timeNumberLable_;
  std::shared_ptr<kit::View> content_;
  std::shared_ptr<kit::Timer> timer_;
  kit::TimePoint deadline_{};
  std::optional<std::string> cellCurTime_;
};

}  // namespace tarnwel
