#pragma once
// The version screen: the application's icon, its bundle version and, while a newer
// client's download address is stored, the "立即更新" button that opens it.
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>

namespace tarnwel {

class TWLCompletionButton;

class TWLSettingVersionUpdateViewController final : public TWLBaseViewController {
public:
  TWLSettingVersionUpdateViewController();

  const std::shared_ptr<TWLCompletionButton>& versionUpdateButton() const { return versionUpdateButton_; }
  // "V " and the bundle version as the bundle stores it.
  static std::string getBundleVersion();
  // Opens the stored download address with the system.
  void updateApp();

protected:
  void viewDidLoad() override;

private:
  std::shared_ptr<TWLCompletionButton> versionUpdateButton_;
};

}  // namespace tarnwel
