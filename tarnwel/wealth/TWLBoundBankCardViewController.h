#pragma once
// Binding the wealth card: a new card (typed, or read on the card reader) with its bank,
// city and branch, or one of the user's withdrawal cards; "BindFinancingCard", then the
// investment success screen.
//
// A binding whose reply is lost may have bound the card, after which the service refuses
// a second binding. So it is not told as failed: the wealth card is asked for at once
// ("GetFinancingCardList"). Holding the card sent, the success screen follows as after a
// success; holding none, the person is told the card was not bound and may bind again.
// While the card cannot be read, the alert offers to look again or later, and the next
// binding looks first. Once a binding is settled, the next tap sends a binding of its own:
// the service refuses a second wealth card, and its refusal is shown.
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "tarnwel/controls/TWLCardNumberField.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/screen/TWLBankBranchListViewController.h"
#include "tarnwel/screen/TWLBankListViewController.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/screen/TWLCitySelectViewController.h"
#include "tarnwel/screen/TWLScreenRoles.h"
#include "tarnwel/wealth/TWLWealthCardPickers.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Label;
}

namespace tarnwel {

class TWLBoundBankCardViewController final : public TWLBaseViewController,
                                             public TWLBankSelectDelegate,
                                             public TWLCitySelectDelegate,
                                             public TWLBankBranchSelectDelegate,
                                             public TWLCardNumberDelegate,
                                             public kit::TableDataSource,
                                             public kit::TableDelegate {
public:
  TWLBoundBankCardViewController();
  kit::StatusBarStyle preferredStatusBarStyle() const override { return kit::StatusBarStyle::Default; }

  const std::shared_ptr<kit::SegmentedControl>& selectBankCardSegmentedControl() const { return segments_; }
  const std::shared_ptr<kit::TextField>& cardNoTextField() const { return cardNo_; }
  const std::shared_ptr<kit::Label>& nameLable() const { return nameLabel_; }
  const std::shared_ptr<kit::Label>& chooserLabel(int tag) const { return values_[static_cast<size_t>(tag - 1)]; }
  const std::vector<Dictionary>& bankList() const { return bankList_; }
  const std::shared_ptr<kit::View>& boundBankCardView() const { return newCardView_; }
  const std::shared_ptr<kit::View>& selectCardView() const { return listView_; }

  void selectBankCardSegmentedControlChanged(int index);
  void swipeClicked();
  void navigateToSelect(int tag);
  void bindingButtonClick();
  void boundClick(int row);

  void didSelectBank(const Dictionary& bank) override;
  void didSelectCity(const Dictionary& location) override;
  void didSelectBankBranch(const Dictionary& branch) override;
  void onGetCardNoCompleted(const std::string& cardNo) override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;
  const TWLUnknownOutcome& outcome() const { return outcome_; }

  // The wait view while the wealth card is looked up, the alert while it cannot be read,
  // and the toast when it shows the card was not bound.
  static constexpr const char* kCheckingText = "绑定结果未知，正在查询理财卡...";
  static constexpr const char* kUnknownMessage = "暂时无法确认该卡是否已绑定，请勿重复绑定，稍后重新查询。";
  static constexpr const char* kNotBoundText = "该卡未绑定，请重新绑定";
  static constexpr const char* kArrivingText =
      "暂未查到本次绑定，它仍可能被受理，请勿重复绑定；%s后仍未查到可重新绑定。";

  int numberOfRows(kit::TableView&, int) override { return static_cast<int>(bankList_.size()); }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  // The rows only show the card: selecting one opens nothing.
  bool canSelectRow(kit::TableView&, kit::IndexPath) override { return false; }

protected:
  void viewDidLoad() override;

private:
  // One binding's fields.
  struct Binding {
    std::string userName;
    std::string bankId;
    std::string accountNo;
    std::string cardIdx;
  };
  // Binds the card when nothing is in doubt; looks the last binding up first when it is.
  void bind(Binding binding);
  // A fresh outcome: nothing sent, nothing in doubt.
  void armOutcome();
  bool send();
  TWLOrderPayment bound(const XRURLResponse& lookUp) const;
  void showSuccess();

  // The binding asked for last, and the one sent last (which a look-up looks for).
  Binding asked_;
  Binding sent_;
  TWLUnknownOutcome outcome_{TWLOutcomeTexts{kTWLCardBindingUnknownTitle, kUnknownMessage, kArrivingText}};
  TWLWealthCardPickers pickers_;
  std::vector<Dictionary> bankList_;
  std::shared_ptr<kit::SegmentedControl> segments_;
  std::shared_ptr<kit::View> newCardView_;
  std::shared_ptr<kit::View> listView_;
  std::shared_ptr<kit::TableView> table_;
  std::shared_ptr<kit::TextField> cardNo_;
  std::shared_ptr<TWLCardNumberFieldDelegate> numberDelegate_;
  std::shared_ptr<kit::Label> nameLabel_;
  std::array<std::shared_ptr<kit::Label>, 3> values_;
};

}  // namespace tarnwel
