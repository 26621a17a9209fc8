#pragma once
// Shows a plain alert with one button and no callback. The screen layer provides the
// real one; tests record what was shown.
#include <string>

namespace tarnwel {

class TWLAlertPresenter {
public:
  virtual ~TWLAlertPresenter() = default;
  virtual void showAlert(const std::string& title, const std::string& message, const std::string& button) = 0;
};

}  // namespace tarnwel
