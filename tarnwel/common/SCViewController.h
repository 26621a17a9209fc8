#pragma once
// A small screen that looks up where a mobile number is registered: a field for the
// number and a button that sends it to the number-location service, whose answer
// shows in an alert. No screen opens it. Each press makes a new client, which lives as
// long as its request, not as the screen: a reply that comes after the screen has gone
// is still shown, and a second press leaves the first request to be answered.
#include "kit/ui/Button.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "tarnwel/common/SCHttpClient.h"

#include <memory>

namespace tarnwel {

class SCViewController final : public kit::Screen {
public:
  explicit SCViewController(SCMobileCodeService service = SCMobileCodeService::configured())
      : service_(std::move(service)) {}

  std::shared_ptr<kit::TextField> phoneNumber() const { return phoneNumber_.lock(); }
  void setPhoneNumber(std::weak_ptr<kit::TextField> field) { phoneNumber_ = std::move(field); }
  const std::shared_ptr<kit::Button>& queryButton() const { return queryButton_; }

  void pushButtonPressed();

protected:
  void viewDidLoad() override;

private:
  SCMobileCodeService service_;
  std::weak_ptr<kit::TextField> phoneNumber_;
  std::shared_ptr<kit::Button> queryButton_;
};

}  // namespace tarnwel
