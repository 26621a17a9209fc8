#pragma once
// Alerts of the request layer (the no-network alert) as kit alerts on the key window.
#include "tarnwel/service/TWLAlertPresenter.h"

namespace tarnwel {

class TWLWindowAlertPresenter final : public TWLAlertPresenter {
public:
  // Shows the alert with its one button; without a user interface (or a key window)
  // the alert goes to the application's log instead.
  void showAlert(const std::string& title, const std::string& message, const std::string& button) override;
};

}  // namespace tarnwel
