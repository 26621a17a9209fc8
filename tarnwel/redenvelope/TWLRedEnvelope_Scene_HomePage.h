#pragma once
// The red-envelope home: a menu of the service. Its buttons (tags in buttonClicked)
// present the received and sent lists and the wallet top-up modally, each as the root
// of a navigation stack of its own; push the send choice and the opening form; and
// present the two help pages. It sends no request.
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"

#include <memory>
#include <vector>

namespace kit {
class Button;
}

namespace tarnwel {

class TWLRedEnvelope_Scene_HomePage final : public TWLBottomMenuBaseViewController {
public:
  enum Tag { kReceived = 0, kSent = 1, kRecharge = 2, kSend = 3, kExchange = 4, kRules = 5, kQuestions = 6 };

  TWLRedEnvelope_Scene_HomePage();

  void buttonClicked(int tag);

protected:
  void viewDidLoad() override;

private:
  void presentInOwnStack(std::shared_ptr<kit::Screen> root);
};

}  // namespace tarnwel
