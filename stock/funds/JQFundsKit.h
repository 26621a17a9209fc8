#pragma once
// Small pieces the account and funds screens share: the wait overlay a form holds while
// a request runs, the 60-second countdown of an SMS code button, reading typed yuan
// amounts, the card's short name and logo, the partner's web pages, values set on the
// current user, and the rows the forms are built of.
#include "kit/core/Timer.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"
#include "stock/foundation/JQUser.h"
#include "stock/views/JQErrorMessageLable.h"
#include "stock/views/JQViewUtils.h"
#include "stock/views/JQWaitView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace stock {

// The one wait overlay of a screen: showing closes an open one first.
class JQWaitHolder final {
public:
  void show(kit::View& view) {
    close();
    wait_ = JQWaitView::showInView(view, true);
  }
  void close() {
    if (wait_) wait_->close();
    wait_.reset();
  }
  bool isShowing() const { return wait_ != nullptr; }

private:
  std::shared_ptr<JQWaitView> wait_;
};

// The send-again button of an SMS code: "60秒" at once, one second less each second,
// disabled, then "点击获取" and enabled. Stops when released.
class JQOtpCountdown final {
public:
  static constexpr int kSeconds = 60;
  explicit JQOtpCountdown(std::weak_ptr<kit::Button> button) : button_(std::move(button)) {}
  ~JQOtpCountdown() { stop(); }
  JQOtpCountdown(const JQOtpCountdown&) = delete;
  JQOtpCountdown& operator=(const JQOtpCountdown&) = delete;

  // Restarts at 60秒 (showTitle false: the title stays until the first tick).
  void start(bool showTitle = true);
  void stop();
  // Enables the button with "点击获取" now.
  void resume();
  int counter() const { return counter_; }
  bool isRunning() const { return timer_ != nullptr; }

private:
  void tick();
  void show(bool enabled, const std::string& title);

  std::weak_ptr<kit::Button> button_;
  std::shared_ptr<kit::Timer> timer_;
  int counter_ = 0;
};

// Runs the task on the main queue, later: the way every answer reaches a screen.
void jqOnMain(std::function<void()> task);

// The numeric value of typed text as the forms read it: leading spaces skipped, then the
// longest leading decimal number; 0 when there is none.
double jqLeadingNumber(const std::string& text);
// A typed amount that is wholly a decimal number (digits with at most one point), or nothing.
std::optional<double> jqWholeNumber(const std::string& text);
// The last four characters of a card number (the whole number when shorter).
std::string jqLastFour(const std::string& cardNo);
// The logo of a bank, by code, from the bundle "bankCard".
kit::ImageRef jqBankLogo(const std::string& bankCode);

// Changes the current user in place, for every later reader (nothing without a user).
void jqUpdateCurrentUser(const std::function<void(JQUser&)>& change);

// Rows of the forms: a caption over the width at y, a field, a wide button.
std::shared_ptr<kit::Label> jqFormCaption(kit::View& parent, double y, const std::string& text);
std::shared_ptr<kit::TextField> jqFormField(kit::View& parent, double y, const std::string& caption,
                                            const std::string& placeholder,
                                            kit::KeyboardKind keyboard = kit::KeyboardKind::Default);
std::shared_ptr<kit::Button> jqFormButton(kit::View& parent, double y, const std::string& title);
// The bound card's row of the money screens: the bank's logo and name (a button) and
// the card's short number on the right.
struct JQCardRow {
  std::shared_ptr<kit::Button> bankName;
  std::shared_ptr<kit::Label> lastCode;
};
JQCardRow jqFormCardRow(kit::View& parent, double y, std::function<void()> onTap);
// The red message line of a form.
std::shared_ptr<JQErrorMessageLable> jqFormErrorLabel(kit::View& parent, double y);
// A list filling the screen's view below the bars, grey behind it, fed by the screen.
std::shared_ptr<kit::TableView> jqScreenTable(kit::View& root, std::weak_ptr<kit::TableDataSource> source,
                                              std::weak_ptr<kit::TableDelegate> delegate);
// A white panel of the given height at y, full width.
std::shared_ptr<kit::View> jqFormPanel(kit::View& parent, double y, double height);

}  // namespace stock
