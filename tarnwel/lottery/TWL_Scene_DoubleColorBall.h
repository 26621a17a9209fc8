#pragma once
// The double-colour-ball number picker: the user taps reds and blues, or shakes the
// phone (or taps the shake bar) for a random single bet, sees the selection's count and
// price, and confirms; each confirm writes the group and pushes a new bet list holding
// every group of the order. The bet list comes back here to add a group by hand or to
// change one, handing its groups over through DoubleColorBallBet_Delegate; the group to
// change is then shown on the grid. "规则" slides the screen aside for the game's rules.
// A shake while the tip still swings starts it swinging again: the swinging replaced
// ends there (the overlay goes, a pick is made) and the new one picks again at its end.
#include "kit/ui/NumberAnimation.h"
#include "kit/ui/TableView.h"
#include "tarnwel/controls/TWLHelpSidePanel.h"
#include "tarnwel/lottery/TWL_Scene_DoubleColorBallBet.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
class View;
}  // namespace kit

namespace tarnwel {

class TWL_Scene_DoubleColorBall final : public TWLBaseViewController,
                                        public kit::TableDataSource,
                                        public kit::TableDelegate,
                                        public DoubleColorBallBet_Delegate {
public:
  TWL_Scene_DoubleColorBall();

  // Set before the push: the current issue, its deadline (yyyyMMddHHmmss) and "F001".
  std::string issue;
  std::string endtime;
  std::string lotteryId;

  // The band's text: "第%@期  投注截止时间为%@" once both are given; the deadline as
  // received when it is not 14 digits.
  static std::string bandText(const std::string& issue, const std::string& endtime);

  const std::vector<std::shared_ptr<kit::Button>>& redBalls() const { return redball_array_; }
  const std::vector<std::shared_ptr<kit::Button>>& blueBalls() const { return blueball_array_; }
  const std::vector<std::string>& selectedReds() const { return resultred_array_; }
  const std::vector<std::string>& selectedBlues() const { return resultblue_array_; }
  int64_t betcount() const { return betcount_; }
  const std::shared_ptr<kit::Label>& issueLabel() const { return issueLabel_; }
  const std::shared_ptr<kit::Label>& countLabel() const { return countLabel_; }
  const std::shared_ptr<kit::Button>& shakeBar() const { return shakeBar_; }
  const std::shared_ptr<kit::View>& shakeView() const { return shakeView_; }
  TWLHelpSidePanel& helpPanel() { return helpPanel_; }

  void ballClicked(kit::Button& ball, bool red);
  void reflashResultInfo();
  void releaseResultArray();
  void shakeRandomClicked();
  void getRandomNumber();
  void confirmClicked();
  void rightMenuClicked() override;
  void shaken() override { shakeRandomClicked(); }

  void delegateMethods_editRecord(int64_t index, std::vector<std::string> betArray, std::vector<std::string> typeArray,
                                  std::vector<std::string> betcountArray, std::string multi) override;

  int numberOfRows(kit::TableView&, int) override { return 3; }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  // The rows hold the balls, each a control of its own: the row itself selects nothing.
  bool canSelectRow(kit::TableView&, kit::IndexPath) override { return false; }
  double heightForRow(kit::TableView&, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

private:
  void initView();
  // The end of the tip's swinging, at its last swing or replaced by a new shake.
  void wiggleStopped();
  void showSelected(kit::Button& ball, bool red, bool selected);
  std::shared_ptr<kit::Button> ballButton(int index, bool red);

  std::vector<std::shared_ptr<kit::Button>> redball_array_;
  std::vector<std::shared_ptr<kit::Button>> blueball_array_;
  std::vector<std::string> resultred_array_;
  std::vector<std::string> resultblue_array_;
  int64_t betcount_ = 0;
  // The bet list handed back; none until one is.
  std::optional<std::vector<std::string>> betArray_, typeArray_, betcountArray_;
  int64_t recordIndex_ = 0;
  std::string mulitCount_ = "1";
  // The rules page: opened by "规则", closed by a tap on the cover, in a quarter second each.
  TWLHelpSidePanel helpPanel_{TWLHelpSidePanel::CoverTap::Closes, TWLHelpSidePanel::Form::Animated};
  std::shared_ptr<kit::View> shakeView_;
  std::shared_ptr<kit::Label> issueLabel_;
  std::shared_ptr<kit::Label> countLabel_;
  std::shared_ptr<kit::Button> shakeBar_;
  std::shared_ptr<kit::TableView> table_;
  kit::NumberAnimation wiggle_;
  bool isfirst_ = true;
};

}  // namespace tarnwel
