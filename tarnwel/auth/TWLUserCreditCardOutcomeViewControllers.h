#pragma once
// The small screens that close the credit-card authentication road:
// - the status details of a refused card ("信用卡状态详情"): the reason, "删除该卡"
//   (confirmed, then "DeleteCreditCard"; a fresh list takes the details' place, so that
//   going back never shows the deleted card; so does a deletion whose reply was lost,
//   told as not known) and "重新认证" (the add-card screen for the same card id);
// - the failure screen after a refused card check ("抱歉，%@，重新进行认证。"): "取消"
//   goes back to the add-card screen, "重新认证" to the fifth screen of the stack (the
//   credit-card list on the road through the user centre), whatever it is; on a road
//   too short for one, to the nearest credit-card list (the add-card screen on the
//   road from the wealth list);
// - the submitted screen and the success screen ("高级认证"), whose "我知道了" goes
//   back to the senior authentication entry (the submitted screen's to the credit-card
//   list on the road from the wealth list).
// Where the screen they return to is not on the stack, they go one screen back.
#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>

namespace kit {
class Button;
class Label;
}  // namespace kit

namespace tarnwel {

class TWLUserAuthenticationCertificationStatusDetailsViewController final : public TWLBaseViewController {
public:
  TWLUserAuthenticationCertificationStatusDetailsViewController();

  const std::string& resonMessage() const { return resonMessage_; }
  void setResonMessage(std::string message) { resonMessage_ = std::move(message); }
  const std::string& cardNum() const { return cardNum_; }
  void setCardNum(std::string id) { cardNum_ = std::move(id); }
  const std::string& addflag() const { return addflag_; }

  const std::shared_ptr<kit::Label>& detailLable() const { return detailLable_; }
  const std::shared_ptr<kit::Button>& deleteCardButton() const { return deleteCardButton_; }
  const std::shared_ptr<kit::Button>& againAuthenticationButton() const { return againAuthenticationButton_; }

  void deleteCardChange();
  void againAuthenticationChange();
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;

private:
  // A new credit-card list in this screen's place, animated; it loads the cards as it
  // comes into view. Null when the screen is on no stack.
  std::shared_ptr<kit::Screen> replaceByFreshList();
  // "确定": the deletion, kept as a write of the credit-card list; while another of that
  // list is not known, the list is looked up first.
  void sendDeletion();
  bool askCardList();

  std::unique_ptr<TWLListWrites> writes_;
  std::string resonMessage_;
  std::string cardNum_;
  std::string addflag_;
  std::string cardDetailStr_;
  std::shared_ptr<kit::Label> detailLable_;
  std::shared_ptr<kit::Button> deleteCardButton_;
  std::shared_ptr<kit::Button> againAuthenticationButton_;
};

class TWLUserAuthenticationFailureViewController final : public TWLBaseViewController {
public:
  TWLUserAuthenticationFailureViewController();

  const std::string& resonMessage() const { return resonMessage_; }
  void setResonMessage(std::string message) { resonMessage_ = std::move(message); }
  const std::shared_ptr<kit::Button>& backBtn() const { return backBtn_; }
  const std::shared_ptr<kit::Button>& nextButton() const { return nextButton_; }
  const std::shared_ptr<kit::Label>& messageLabel() const { return messageLabel_; }

  void back();
  void nextStepChange();

protected:
  void viewDidLoad() override;

private:
  std::string resonMessage_;
  std::shared_ptr<kit::Button> backBtn_;
  std::shared_ptr<kit::Button> nextButton_;
  std::shared_ptr<kit::Label> messageLabel_;
};

class TWLUserAuthenticationCardCommitViewController final : public TWLBaseViewController {
public:
  TWLUserAuthenticationCardCommitViewController();
  void nextStep();

protected:
  void viewDidLoad() override;
};

class TWLUserAuthenticationSuccessViewController final : public TWLBaseViewController {
public:
  TWLUserAuthenticationSuccessViewController();

  const std::string& message() const { return message_; }
  void setMessage(std::string message) { message_ = std::move(message); }

  void completeAuthentication();
  void backToParent() override;

protected:
  void viewDidLoad() override;

private:
  std::string message_;
};

}  // namespace tarnwel
