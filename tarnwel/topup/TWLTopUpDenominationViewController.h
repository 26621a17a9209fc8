#pragma once
// The denomination form of gift cards and game points: the payment service lists the
// fixed denominations of one product ("GetGameMoney" with the product's gameId); the
// user names the target (a mobile number, the own one at first or one from the
// contacts, or a game account), confirms a denomination on the picker, and "下一步" asks
// for the order of the product's merchant ("RequestOrder", paid by card). The order the
// service made opens the member's own order screen. Every member is this form with its
// own values (Member); the 3G card screen is one with fixed cards and no order.
#include "kit/ui/PickerView.h"
#include "tarnwel/controls/TWLContactsIntake.h"
#include "tarnwel/controls/TWLHelpSidePanel.h"
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/service/Fields.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Label;
class TextField;
class View;
}  // namespace kit

namespace tarnwel {

class TWLCompletionButton;
class TWLTopUpCardOrderViewController;

class TWLTopUpDenominationViewController : public TWLBaseViewController,
                                           public kit::PickerDataSource,
                                           public kit::PickerDelegate {
public:
  static constexpr const char* kWaitTitle = "请求中,请稍等...";
  static constexpr const char* kInvalidNumber = "请输入有效的11位手机号！";
  static constexpr const char* kBarInText = "输入内容不能包含“|”";
  // A price whose whole yuan come to nothing ("0.5", "abc") would order 0 fen: it is
  // refused with this text instead.
  static constexpr const char* kBadPrice = "充值金额有误，请重新选择";
  static constexpr int kContactsTag = 0;
  static constexpr int kPriceTag = 20;

  struct Member {
    std::string title;
    std::string merchantName;  // the order's; "" : the title
    std::string gameId;      // "" : the denominations are fixed and nothing is ordered
    std::string merchantId;
    std::string helpPageId;  // "" : no help panel
    // When set, the drawer's open flag belongs to the screen class of that name, shared
    // by all its screens; when empty, each screen has its own.
    std::string drawerClass;
    bool mobileTarget = true;
    std::string placeholder = "输入手机号码";
    std::string captionBefore;
    std::string pickerCaption;
    // The order screen the member opens.
    std::function<std::shared_ptr<TWLTopUpCardOrderViewController>()> orderScreen;
    // Fixed denominations (`onlinename`, `parvalue`) for a member that asks for none.
    std::vector<Dictionary> fixedDenominations;
    // The white panel's height; 0: as high as its rows.
    double panelHeight = 0;
    // The price label's width, ending at the arrow; 0: from the caption's start.
    double priceLabelWidth = 0;
    // Where the hairline over the strip starts (the others run the full width).
    double stripHairlineX = 0;
  };

  static Member jdMember();
  static Member no1Member();
  static Member suningMember();
  static Member ymxMember();
  static Member wanMeiMember();
  static Member shiJiTianChengMember();
  static Member shengDaMember();
  static Member guangYuMember();
  static Member boKeMember();
  static Member threeGMember();

  explicit TWLTopUpDenominationViewController(Member member);

  const Member& member() const { return member_; }
  const std::vector<Dictionary>& rechargePriceList() const { return rechargePriceList_; }
  // The denomination last confirmed; nothing before.
  std::optional<size_t> confirmedIndex() const { return confirmedIndex_; }
  const std::optional<TWLModelOrder>& requestOrder() const { return requestOrder_; }

  const std::shared_ptr<kit::View>& topView() const { return topView_; }
  const std::shared_ptr<kit::TextField>& mobileNoTextField() const { return mobileNoTextField_; }
  const std::shared_ptr<kit::View>& contactsView() const { return contactsView_; }
  const std::shared_ptr<kit::Label>& rechargeQuantityLabel() const { return rechargeQuantityLabel_; }
  const std::shared_ptr<kit::Label>& rechargePriceLabel() const { return rechargePriceLabel_; }
  const std::shared_ptr<TWLCompletionButton>& nextStepButton() const { return nextStepButton_; }
  const std::shared_ptr<kit::PickerView>& rechargePricePicker() const { return rechargePricePicker_; }
  const std::shared_ptr<kit::View>& pickerMenuLabel() const { return pickerMenuLabel_; }
  const TWLHelpSidePanel& helpPanel() const { return helpPanel_; }
  bool nextButtonLooksEnabled() const { return looksEnabled_; }

  void navigateToSelectPage(int tag);
  void selectrechargePrice();
  void confirmRechargePrice();
  void cancelRechargePriceSelect();
  void changeNextButtonBackground();
  void createOrder();
  void rightMenuClicked() override { helpPanel_.toggle(); }
  void coverViewClicked() { helpPanel_.coverTapped(); }

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int pickerNumberOfComponents(kit::PickerView&) override { return 2; }
  int pickerNumberOfRows(kit::PickerView& picker, int component) override;
  std::string pickerTitleForRow(kit::PickerView& picker, int row, int component) override;
  std::shared_ptr<kit::View> pickerViewForRow(kit::PickerView& picker, int row, int component,
                                              std::shared_ptr<kit::View> reusing) override;
  double pickerWidthForComponent(kit::PickerView&, int) override { return 100; }
  double pickerRowHeight(kit::PickerView&, int) override { return 30; }

protected:
  void viewDidLoad() override;

private:
  void buildPanel();
  void showPicker(bool shown);
  void handleDenominations(const XRURLResponse& reply);
  void handleOrder(const XRURLResponse& reply);

  Member member_;
  std::vector<Dictionary> rechargePriceList_;
  std::optional<size_t> confirmedIndex_;
  std::optional<TWLModelOrder> requestOrder_;
  bool looksEnabled_ = false;

  std::shared_ptr<kit::View> topView_;
  std::shared_ptr<kit::TextField> mobileNoTextField_;
  std::shared_ptr<kit::View> contactsView_;
  std::shared_ptr<kit::Label> rechargeQuantityLabel_;
  std::shared_ptr<kit::Label> rechargePriceLabel_;
  std::shared_ptr<TWLCompletionButton> nextStepButton_;
  std::shared_ptr<kit::PickerView> rechargePricePicker_;
  std::shared_ptr<kit::View> pickerMenuLabel_;
  TWLHelpSidePanel helpPanel_{TWLHelpSidePanel::CoverTap::RemovesCoverOnly};
  TWLContactsIntake contacts_;
};

}  // namespace tarnwel
