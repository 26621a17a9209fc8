#pragma once
// "提款账户列表": the user's withdrawal cards, first screen of the withdrawal road. A
// row opens the amount screen with the card and the settlement kind the opener chose;
// the add button opens the first step of adding a withdrawal account; the help button
// opens the help page beside the list (a tap on its cover only takes the cover away).
#include "tarnwel/cards/TWLServiceBaseAccountListViewController.h"
#include "tarnwel/controls/TWLHelpSidePanel.h"
#include "tarnwel/screen/TWLScreenRoles.h"

#include <memory>
#include <string>

namespace tarnwel {

class TWLWithdrawalViewController final : public TWLServiceBaseAccountListViewController {
public:
  TWLWithdrawalViewController();

  // The help page beside the list: the real-time page for real-time settlement.
  std::string helpPageId() const;
  const std::shared_ptr<TWLHelpSidePanel>& helpPanel() const { return helpPanel_; }

  void addMenuClicked() override;
  void rightMenuClicked() override;
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;
  void removeCovers() override;

private:
  void addUserNotice();

  std::shared_ptr<TWLHelpSidePanel> helpPanel_ =
      std::make_shared<TWLHelpSidePanel>(TWLHelpSidePanel::CoverTap::RemovesCoverOnly);
};

}  // namespace tarnwel
