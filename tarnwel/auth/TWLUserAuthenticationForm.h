#pragma once
// The base of the two information forms of real-name authentication: a white panel
// of captioned fields, a note, and "下一步", purple once every field holds text and
// grey otherwise (never disabled: a tap always runs the checks). A valid form is sent
// with "UserUpdateInfo"; a successful reply writes the user's information and opens
// the identity photos; a refusal shows the form's failure text with the service's
// reason and keeps what was typed. The subclasses give the rows, the checks and the
// fields sent.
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
  std::string title_;
  std::vector<Row> rows_;
  double panelHeight_;
  unsigned authenticationType_;
  std::string failurePrefix_;
  std::string authenticationFlag_;
  bool infomationCompleted_ = false;
  bool sending_ = false;
  std::vector<std::shared_ptr<kit::TextField>> fields_;
  std::shared_ptr<TWLCompletionButton> nextStepButton_;
};

}  // namespace tarnwel
