/*
 * Gives the money screens their shared parts: the one-second countdown on a code button, the
 * readers of typed amounts, a way to change the signed-in user's record, and the builders of form
 * rows. The countdown changes its button through a single routine, which does nothing once the
 * button is gone. The builders take their width from the parent's bounds when called, add what
 * they make to it and hand back the control, so the caller picks each y and attaches further
 * behaviour.
 */
#include "stock/funds/JQFundsKit.h"

#include "kit/core/Runtime.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQSession.h"
#include "stock/screen/JQMyViewController.h"
#include "stock/views/BundleResourceLoader.h"

#include <cstdio>
#include <cstdlib>

namespace stock {

void JQOtpCountdown::start(bool showTitle) {
  // A restart must drop the running timer first, or two timers would advance the same counter and
  // the seconds would run double.
  stop();
  counter_ = 0;
  // The timer holds nothing of this object: the owner stops it when it goes.
  timer_ = kit::Timer::repeating(std::chrono::seconds(1), [this] { tick(); });
  // Without showTitle the button keeps its title and enabled state until the first tick, a second
  // later.
  if (showTitle) show(false, std::to_string(kSeconds - counter_) + "秒");
}

// Leaves the button as it was, so one stopped halfway stays disabled until resume() or a new
// start(). Repeated calls do no harm.
void JQOtpCountdown::stop() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void JQOtpCountdown::resume() {
  stop();
  show(true, "点击获取");
}

void JQOtpCountdown::tick() {
  ++counter_;
  // The tick that brings the counter to kSeconds shows no "0秒"; it ends the timer and enables the
  // button again.
  if (counter_ < kSeconds) return show(false, std::to_string(kSeconds - counter_) + "秒");
  resume();
}

void JQOtpCountdown::show(bool enabled, const std::string& title) {
  auto button = button_.lock();
  if (!button) return;
  button->setEnabled(true);
  button->setTitle(title);
  // The caller's state is applied last, since the title is set with the button enabled.
  button->setEnabled(enabled);
}

void jqOnMain(std::function<void()> task) {
  // With no runtime the task is dropped unrun, so nothing essential may depend on it.
  if (kit::Runtime::exists()) kit::dispatchToMain(std::move(task));
}

// Reads the number at the front of the text and ignores the rest: "12.5元" gives 12.5, "-3" gives
// -3. Text without a leading number gives 0, the same as a typed zero.
double jqLeadingNumber(const std::string& text) {
  size_t at = text.find_first_not_of(' ');
  if (at == std::string::npos) return 0;
  size_t end = at;
  if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
  const size_t digitsFrom = end;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  }
  const std::string mantissa = text.substr(at, end - at);
  if (end == digitsFrom || mantissa == "." || mantissa == "+." || mantissa == "-.") return 0;
  // An exponent, as a number reader takes it ("1.5e3"), when digits follow the "e".
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    const size_t exponentDigits = exponent;
    while (exponent < text.size() && text[exponent] >= '0' && text[exponent] <= '9') ++exponent;
    // "1.5e3" gives 1500, while "1.5e" keeps its end before the "e" and gives 1.5.
    if (exponent > exponentDigits) end = exponent;
  }
  // Only the scanned part reaches strtod, which by itself would also accept forms such as "inf" or
  // "0x10"; here those give 0.
  const std::string number = text.substr(at, end - at);
  return std::strtod(number.c_str(), nullptr);
}

// Unlike jqLeadingNumber, the entire text must fit: digits with at most one point. "12.5" and "5."
// pass; "-5", "1e3", " 5" and "1.2.3" give nullopt.
std::optional<double> jqWholeNumber(const std::string& text) {
  if (text.empty() || text == ".") return std::nullopt;
  int points = 0;
  for (char c : text) {
    if (c == '.') {
      if (++points > 1) return std::nullopt;
    } else if (c < '0' || c > '9') {
      return std::nullopt;
    }
  }
  return std::strtod(text.c_str(), nullptr);
}

std::string jqLastFour(const std::string& cardNo) {
  // The size check also keeps the unsigned subtraction from wrapping on short numbers.
  return cardNo.size() <= 4 ? cardNo : cardNo.substr(cardNo.size() - 4);
}

kit::ImageRef jqBankLogo(const std::string& bankCode) {
  return BundleResourceLoader::shareInstance().imageRefNamed(bankCode, "png", kBankCardResources);
}

void jqUpdateCurrentUser(const std::function<void(JQUser&)>& change) {
  auto user = JQUser::currentUser();
  if (!user) return;
  // The change is made on a copy that then replaces the session's user, so whoever still holds the
  // earlier object sees no change in it. With nobody signed in, change is not called.
  auto changed = std::make_shared<JQUser>(*user);
  change(*changed);
  JQSession::sharedInstance().setCurrentUser(std::move(changed));
}

JQCardRow jqFormCardRow(kit::View& parent, double y, std::function<void()> onTap) {
  const double width = parent.bounds().width();
  auto panel = jqFormPanel(parent, y, 60);
  JQCardRow row;
  // On a parent 320 wide the name spans 15 to 205 and the code 210 to 305.
  row.bankName = kit::Button::make({15, 5, width - 130, 50});
  row.bankName->setContentHorizontalAlignment(kit::HorizontalAlignment::Left);
  row.bankName->setTitleColor(kit::Color::white(0.2));
  if (onTap) row.bankName->onTap = [onTap = std::move(onTap)](kit::Button&) { onTap(); };
  panel->addSubview(row.bankName);
  row.lastCode = kit::Label::make({width - 110, 5, 95, 50});
  row.lastCode->setTextAlignment(kit::TextAlignment::Right);
  row.lastCode->setTextColor(kit::Color::white(0.4));
  panel->addSubview(row.lastCode);
  return row;
}

std::shared_ptr<JQErrorMessageLable> jqFormErrorLabel(kit::View& parent, double y) {
  auto label = JQErrorMessageLable::make({15, y, parent.bounds().width() - 30, 20});
  label->setTextColor(kit::Color::rgb(234, 0, 20));
  label->setFont(kit::Font::system(13));
  parent.addSubview(label);
  return label;
}

// Source and delegate arrive as weak pointers, so the caller must keep them alive elsewhere.
std::shared_ptr<kit::TableView> jqScreenTable(kit::View& root, std::weak_ptr<kit::TableDataSource> source,
                                              std::weak_ptr<kit::TableDelegate> delegate) {
  root.setBackgroundColor(kit::Color::white(0.96));
  auto table = kit::TableView::make(
      {0, kJQTopBarsHeight, root.bounds().width(), root.bounds().height() - kJQTopBarsHeight});
  table->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  table->setDataSource(std::move(source));
  table->setDelegate(std::move(delegate));
  root.addSubview(table);
  return table;
}

std::shared_ptr<kit::View> jqFormPanel(kit::View& parent, double y, double height) {
  auto panel = kit::View::make({0, y, parent.bounds().width(), height});
  panel->setBackgroundColor(kit::Color::white(1));
  panel->setAutoresizingMask(kit::FlexibleWidth);
  parent.addSubview(panel);
  return panel;
}

std::shared_ptr<kit::Label> jqFormCaption(kit::View& parent, double y, const std::string& text) {
  auto label = kit::Label::make({15, y, parent.bounds().width() - 30, 24}, text);
  label->setFont(kit::Font::system(14));
  label->setTextColor(kit::Color::white(0.35));
  parent.addSubview(label);
  return label;
}

std::shared_ptr<kit::TextField> jqFormField(kit::View& parent, double y, const std::string& caption,
                                            const std::string& placeholder, kit::KeyboardKind keyboard) {
  auto panel = jqFormPanel(parent, y, 44);
  auto label = kit::Label::make({15, 0, 80, 44}, caption);
  label->setFont(kit::Font::system(15));
  panel->addSubview(label);
  auto field = kit::TextField::make({100, 0, parent.bounds().width() - 115, 44});
  field->setPlaceholder(placeholder);
  field->setKeyboardKind(keyboard);
  field->setFont(kit::Font::system(15));
  field->setClearButtonMode(kit::ViewMode::WhileEditing);
  panel->addSubview(field);
  return field;
}

std::shared_ptr<kit::Button> jqFormButton(kit::View& parent, double y, const std::string& title) {
  auto button = kit::Button::withTitle(title, {15, y, parent.bounds().width() - 30, 44});
  button->setTitleColor(kit::Color::white(1));
  button->setBackgroundColor(kit::Color::rgb(234, 0, 20));
  button->setCornerRadius(4);
  parent.addSubview(button);
  return button;
}

}  // namespace stock
