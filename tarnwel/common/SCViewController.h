#pragma once
// A small screen that looks up where a mobile number is registered: a field for the
// number and a button that sends it to the number-location service, whose answer
// shows in an alert. No screen opens it.
#include "kit/ui/Button.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "tarnwel/common/SCHttpClient.h"

#include <memory>
#include <vector>

namespace tarnwel {

class SCViewController final : public kit::Screen {
public:
  explicit SCViewController(SCMobileCodeService service = SCMobileCodeService::configured())
      : service_(std::move(service)) {}

  std::shared_ptr<kit::TextField> phoneNumber() const { return phoneNumber_.lock(); }
  void setPhoneNumber(std::weak_ptr<kit::TextField> field) { phoneNumber_ = std::move(field); }
  const std::shared_ptr<kit::Button>& queryButton() const { return queryButton_; }
  // The client of the last request (each press makes a new one).
  SCHttpClient* client() const { return clients_.empty() ? nullptr : clients_.back().get(); }

  void pushButtonPressed();

protected:
  void viewDidLoad() override;

private:
  SCMobileCodeService service_;
  std::weak_ptr<kit::TextField> phoneNumber_;
  std::shared_ptr<kit::Button> queryButton_;
  // Every client made stays with the screen, so a second press leaves the first
  // request's reply to arrive and be shown.
  std::vector<std::unique_ptr<SCHttpClient>> clients_;
};

}  // namespace tarnwel
