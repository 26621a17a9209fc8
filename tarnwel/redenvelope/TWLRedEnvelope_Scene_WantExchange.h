#pragma once
// Opening a red envelope: the user types a share's password and a four-digit picture
// code the screen draws itself (a local check only, never sent), and the screen sends
// "CashRedPack". The reply opens the success screen (the amount won) or the failure
// screen (the service's reason); both lead back to the red-envelope home. The received
// envelopes are read first, every page: when the reply is lost they are read again,
// and an opened share that the list now holds more often than before (rows counted
// alike by kind, sender, amount and date: the service names no envelope in them) is
// the one opened (shown as won), none means nothing was opened; until they tell, a
// confirmation looks again, the password is never sent twice (TWLUnknownOutcome).
#include "kit/ui/TextField.h"
#include "kit/core/Time.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
class Timer;
}  // namespace kit

namespace tarnwel {

class TWLRedEnvelope_Scene_WantExchange final : public TWLBottomMenuBaseViewController, public kit::TextFieldDelegate {
public:
  TWLRedEnvelope_Scene_WantExchange();

  const std::shared_ptr<kit::TextField>& pwdField() const { return pwdField_; }
  const std::shared_ptr<kit::TextField>& verifyField() const { return verifyField_; }
  const std::shared_ptr<kit::Button>& verifyButton() const { return verifyButton_; }
  const std::shared_ptr<kit::Button>& confirmButton() const { return confirmButton_; }
  // The four digits drawn last, in drawing order.
  const std::string& verifyNum() const { return verifyNum_; }
  uint32_t secondsCountDown() const { return secondsCountDown_; }

  // Draws four new digits (the kit's random source).
  void getRandomNumber();
  // The code button: hides the digits and waits 60 seconds for new ones.
  void startVerificationCodeTimer();
  void confirmClicked();

  bool textFieldShouldChange(kit::TextField& field, kit::TextRange range, const std::string& replacement) override;
  bool textFieldShouldReturn(kit::TextField& field) override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  // The reply to the last opening was lost and the records have not told yet.
  bool outcomeUnknown() const { return outcome_.isUnknown(); }

  // What the screen says while the received envelopes are looked through, and the
  // alert when they cannot be had, and the reason shown when nothing was opened.
  static constexpr const char* kCheckingText = "红包领取结果未知，正在查询收到的红包...";
  static constexpr const char* kUnknownTitle = "红包领取结果未知";
  static constexpr const char* kUnknownMessage = "暂时无法确认红包是否已领取，请勿重复领取，稍后重新查询。";
  // The same while the opening may still arrive ("%s": after when it may go again).
  static constexpr const char* kUnknownUntilMessage =
      "暂时无法确认红包是否已领取，请勿重复领取，稍后重新查询；%s后仍未查到可再次领取。";
  static constexpr const char* kNotOpenedText = "红包未领取，余额未入账";
  // Not in the list yet while the opening may still reach the service and be carried
  // out (the payment service's window, as for payments): not known, until the time
  // given ("HH:mm", China time).
  static constexpr const char* kStillArrivingText =
      "暂未查到该红包入账，结果核实中，它仍可能到账，请勿重复领取；%s后仍未查到可再次领取";

protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

private:
  void timeFireMethod();
  enum class Records { None, Baseline, Lookup };
  bool readBaseline();
  bool sendOpening();
  // Asks for the received envelopes from the row after `offset` on.
  bool readRecords(Records purpose, int64_t offset);
  void recordsArrived(const XRURLResponse& reply);
  void baselineArrived(const XRURLResponse& reply, const std::optional<std::vector<Dictionary>>& rows);
  void lookupArrived(const XRURLResponse& reply, const std::optional<std::vector<Dictionary>>& rows);
  void endLookUp();
  void showOpened(int64_t fen);
  void showNotOpened(const std::string& reason);

  Records records_ = Records::None;
  TWLUnknownOutcome outcome_{{kUnknownTitle, kUnknownMessage}};
  // How often each received row (kind, sender, amount, date) stood in the whole list
  // before the opening was sent, and the rows the look-up has read since, newest first.
  std::map<std::string, int> countsBefore_;
  std::vector<Dictionary> rowsAfter_;
  // The received rows read so far by the reading on its way.
  int64_t recordsRead_ = 0;
  // When the opening whose outcome is looked up was sent.
  std::optional<kit::TimePoint> sentAt_;

  std::shared_ptr<kit::TextField> pwdField_;
  std::shared_ptr<kit::TextField> verifyField_;
  std::shared_ptr<kit::Button> verifyButton_;
  std::shared_ptr<kit::Button> confirmButton_;
  std::shared_ptr<kit::View> overlayView_;
  std::vector<std::shared_ptr<kit::ImageView>> randomImages_;
  std::string verifyNum_;
  uint32_t secondsCountInitialized_ = 60;
  uint32_t secondsCountDown_ = 0;
  std::shared_ptr<kit::Timer> countDownTimer_;
};

// The amount won (yuan), shared if the user likes.
class TWLRedEnvelope_Scene_ExchangeSucceed final : public TWLBottomMenuBaseViewController {
public:
  TWLRedEnvelope_Scene_ExchangeSucceed();
  const std::string& amountStr() const { return amountStr_; }
  void setAmountStr(std::string text) { amountStr_ = std::move(text); }
  const std::shared_ptr<kit::Label>& amountLabel() const { return amountLabel_; }
  const std::shared_ptr<kit::Button>& shareButton() const { return shareButton_; }
  void showShare();
  void rightMenuClicked() override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

private:
  std::string amountStr_;
  std::shared_ptr<kit::Label> amountLabel_;
  std::shared_ptr<kit::Button> shareButton_;
};

// The service's reason an envelope did not open.
class TWLRedEnvelope_Scene_ExchangeFailed final : public TWLBottomMenuBaseViewController {
public:
  TWLRedEnvelope_Scene_ExchangeFailed();
  const std::string& reasonStr() const { return reasonStr_; }
  void setReasonStr(std::string text) { reasonStr_ = std::move(text); }
  const std::shared_ptr<kit::Label>& reasonLabel() const { return reasonLabel_; }
  const std::shared_ptr<kit::Button>& sendButton() const { return sendButton_; }
  void rightMenuClicked() override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

private:
  std::string reasonStr_;
  std::shared_ptr<kit::Label> reasonLabel_;
  std::shared_ptr<kit::Button> sendButton_;
};

}  // namespace tarnwel
