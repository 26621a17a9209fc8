#pragma once
// The end of a paid investment. When the product carries a wealth red envelope the
// screen asks for it, orders it and pays it from the account balance (with the
// envelope code of the configuration), fetches its five opening passwords and
// offers to send them on through the red-envelope sent screen. The pending investment
// comes from `RedPacketFlag` (product id, envelope flag, amount in fen).
//
// A paid envelope is never lost silently: when the payment was answered as made and its
// passwords cannot be fetched, the screen says so and offers "重新获取" for the same
// order. When the payment's reply was lost, the password fetch is the look-up: passwords
// show the offer, the service's answer that it holds none means the envelope was never
// paid (the plain success, as for any other failure), and a look-up whose own reply is
// lost offers "重新获取" without claiming an envelope. Every way out ends in the wealth
// product list.
//
// The offer query (GetRedPacket "1") makes the service set an envelope aside for the
// investment, once per investment. Its lost reply is kept as not known (TWLKeptWrites,
// list "wealthEnvelope") and told with the time until which it may still be carried out;
// "重新获取" asks again (a second asking cannot set a second envelope aside), and a
// refusal while the first may still arrive is no proof: still not known.
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/screen/TWLShareReturnScreen.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
}  // namespace kit

namespace tarnwel {

class TWLCompletionButton;

class TWLInvestmentSuccessViewController final : public TWLBaseViewController, public TWLShareReturnScreen {
public:
  // What the screen shows.
  enum class Content { None, Plain, Offer, Retry };

  TWLInvestmentSuccessViewController();
  Place shareReturnPlace() const override { return Place::InvestmentSuccess; }
  kit::StatusBarStyle preferredStatusBarStyle() const override { return kit::StatusBarStyle::Default; }

  const std::string& redPacketFlag() const { return redPacketFlag_; }
  void setRedPacketFlag(std::string value) { redPacketFlag_ = std::move(value); }

  Content content() const { return content_; }
  int64_t redPacketMoney() const { return redPacketMoney_; }
  const std::string& orderId() const { return orderId_; }
  const std::string& passwordAllString() const { return passwordAllString_; }
  const std::shared_ptr<kit::Button>& closeButton() const { return closeButton_; }
  const std::shared_ptr<TWLCompletionButton>& sendRedEnvelopeButton() const { return sendButton_; }
  const std::shared_ptr<TWLCompletionButton>& retryButton() const { return retryButton_; }
  const std::shared_ptr<kit::Label>& messageLable() const { return messageLabel_; }

  void sendButton();
  void buttonClose();
  // Recommends the application through the chat app (no control of the screen shows it).
  void showShare();
  // Fetches the passwords of the paid envelope again.
  void retryPasswords();
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;

private:
  enum class Step { Idle, Offer, Order, Pay, Passwords };
  // What is known of the envelope's payment.
  enum class Payment { None, Paid, Unknown };
  void createInteface(const std::string& productId, const std::string& price, const std::string& flag);
  void createOrder();
  void confirmPay();
  void createView(Content content);
  static Content contentForFlag(const std::string& flag);
  void backToList();

  // The offer query's kept item (product and amount asked with).
  std::string offerItem_;
  // An earlier asking of the same offer was kept not known when this one went.
  bool offerAskedAgain_ = false;
  // What the retry content says when the offer is not known (empty: the words of a
  // payment not known).
  std::string offerUnknownText_;
  void askOffer();
  std::string amountAsked_;
  std::string redPacketFlag_;
  std::string redFlagStr_ = "0";
  std::string financialRedProductId_;
  Step step_ = Step::Idle;
  Payment payment_ = Payment::None;
  int64_t redPacketMoney_ = 0;
  std::string redPacketContent_;
  std::string redCount_;
  std::string orderId_;
  std::vector<std::string> passwords_;
  std::string passwordAllString_;
  Content content_ = Content::None;
  std::shared_ptr<kit::View> contentView_;
  std::shared_ptr<kit::Button> closeButton_;
  std::shared_ptr<TWLCompletionButton> sendButton_;
  std::shared_ptr<TWLCompletionButton> retryButton_;
  std::shared_ptr<kit::Label> messageLabel_;
};

// The pending investment (`RedPacketFlag` as it stands) kept for the order just made, so
// that the order's success screen can still be reached when its payment is found made
// after its reply was lost, whatever was invested in between. The newest orders only.
void twlRememberInvestmentOrder(const std::string& orderId);
// An order whose payment a look-up found made after all. When it is an investment kept by
// twlRememberInvestmentOrder and the wealth list is on the navigation stack, its success
// screen follows as after a payment answered at once: the stack goes back to the list
// (the screens of an order that was not paid close) and the success screen, with the
// investment's envelope, is pushed. Anything else changes nothing.
void twlInvestmentFoundPaid(const std::string& orderId);

}  // namespace tarnwel
