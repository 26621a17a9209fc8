#pragma once
// The send choice: a normal red envelope (one receiver) or a lucky one (shares opened
// by passwords), and the two help pages. It sends no request.
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"

namespace tarnwel {

class TWLRedEnvelope_Scene_WantSend final : public TWLBottomMenuBaseViewController {
public:
  enum Tag { kNormal = 0, kLucky = 1, kRules = 2, kQuestions = 3 };

  TWLRedEnvelope_Scene_WantSend();

  void buttonClicked(int tag);

protected:
  void viewDidLoad() override;
};

}  // namespace tarnwel
