#pragma once
// The base of the two information forms of real-name authentication: a white panel
// of captioned fields, a note, and "下一步", purple once every field holds text and
// grey otherwise (never disabled: a tap always runs the checks). A valid form is sent
// with "UserUpdateInfo"; a successful reply writes the user's information and opens
// the identity photos; a refusal shows the form's failure text with the service's
// reason and keeps what was typed. The subclasses give the rows, the checks and the
// fields sent.
//
// A sending whose reply is lost may have been registered: it is not told as failed. The
// user's record is asked for at once ("UserInfoQuery"): holding what was sent, the form
// goes on to the photos as after a success; holding something else, the person is told
// the information was not registered and may send it again. While the record cannot be
// read either, the alert offers to look again or later, and the next "下一步" looks
// first.
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/screen/TWLAuthenticationEntry.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class TextField;
}

namespace tarnwel {

class TWLCompletionButton;

class TWLUserAuthenticationFormViewController : public TWLBaseViewController, public TWLAuthenticationReturnRoute {
public:
  const std::string& authenticationFlag() const { return authenticationFlag_; }
  void setAuthenticationFlag(std::string flag) override { authenticationFlag_ = std::move(flag); }
  // Every field holds some text.
  bool infomationCompleted() const { return infomationCompleted_; }
  const std::shared_ptr<TWLCompletionButton>& nextStepButton() const { return nextStepButton_; }
  const std::shared_ptr<kit::TextField>& realNameTextField() const { return fields_.at(0); }
  const std::shared_ptr<kit::TextField>& certPidTextField() const { return fields_.at(1); }
  const std::vector<std::shared_ptr<kit::TextField>>& fields() const { return fields_; }

  void changeNextStepButtonBackground();
  // "下一步": the checks in order, the first failure ending it, then the request.
  void nextStep();
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;
  // What is known of the last sending (not known: being looked up, or waiting to be).
  const TWLUnknownOutcome& outcome() const { return *outcome_; }

  // The wait view while the record is looked up, the alert while it cannot be read, and
  // the toast when it shows the information was not registered.
  static constexpr const char* kCheckingText = "登记结果未知，正在查询登记信息...";
  static constexpr const char* kUnknownTitle = "登记结果未知";
  static constexpr const char* kUnknownMessage = "暂时无法确认信息是否已登记，请勿重复提交，稍后重新查询。";
  static constexpr const char* kNotRegisteredText = "信息未登记，请重新提交";

protected:
  struct Row {
    const char* caption;
    const char* placeholder;
  };
  TWLUserAuthenticationFormViewController(std::string title, std::vector<Row> rows, double panelHeight,
                                          unsigned authenticationType, std::string failurePrefix);
  void viewDidLoad() override;

  // The checks after the name, the completeness and the identity number; a toast and
  // false for the first that fails.
  virtual bool checkMore() { return true; }
  // The request's fields after `application`.
  virtual Fields requestFields() const = 0;
  // Writes the accepted data into the user information.
  virtual void storeAccepted(const XRURLResponse& reply) = 0;
  std::string text(size_t row) const;

private:
  // The checks, then the request; false when nothing went out.
  bool send();
  // The record the look-up found: whether it holds the information last sent.
  TWLOrderPayment registered(const XRURLResponse& lookUp) const;
  // The information is registered: written into the user information, then the photos.
  void accepted(const XRURLResponse& reply);
  // An outcome for the next sending (a registration that went through leaves the form
  // ready for another, should the person come back to it).
  void freshOutcome();

  std::string title_;
  std::vector<Row> rows_;
  double panelHeight_;
  unsigned authenticationType_;
  std::string failurePrefix_;
  std::string authenticationFlag_;
  bool infomationCompleted_ = false;
  // The fields of the last sending, which a look-up compares with the user's record.
  Fields sent_;
  std::unique_ptr<TWLUnknownOutcome> outcome_;
  std::vector<std::shared_ptr<kit::TextField>> fields_;
  std::shared_ptr<TWLCompletionButton> nextStepButton_;
};

}  // namespace tarnwel
