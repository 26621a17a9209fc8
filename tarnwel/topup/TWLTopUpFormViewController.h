#pragma once
// The typed top-up form: the payment service lists the product types of one service
// flag ("GetShoppingCardType"), each with its merchant, product and prices; the user
// names the target (a mobile number, an account, or a fuel card with its holder),
// chooses a type where the screen shows the type row (else the first type is taken
// as the list arrives), a price, and payment by card or from the balance, and "下一步"
// asks for the order ("RequestOrder"). The order the service made opens the shared
// top-up order screen. Every member (shopping cards, Alipay, fuel cards, phone credit,
// data, Q-coins, game coins) is this form with its own values (Member).
#include "kit/ui/PickerView.h"
#include "tarnwel/controls/TWLContactsIntake.h"
#include "tarnwel/controls/TWLHelpSidePanel.h"
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/models/TWLTopUpProducts.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
class TextField;
class View;
}  // namespace kit

namespace tarnwel {

class TWLCompletionButton;

class TWLTopUpFormViewController : public TWLBaseViewController,
                                   public kit::PickerDataSource,
                                   public kit::PickerDelegate {
public:
  static constexpr const char* kWaitTitle = "请求中,请稍等...";
  static constexpr const char* kInvalidNumber = "请输入有效的11位手机号！";
  static constexpr const char* kInvalidFuelCard = "请输入有效的加油卡卡号！";
  static constexpr const char* kBarInText = "输入内容不能包含“|”";
  // A price whose whole yuan come to nothing ("0.5", "abc") would order 0 fen: it is
  // refused with this text instead.
  static constexpr const char* kBadPrice = "充值金额有误，请重新选择";
  static constexpr const char* kDuplicateWarning =
      "温馨提示：为避免重复充值，请留意交易记录中是否存在“处理中订单”后再继续。";
  // Tags of the tap targets.
  static constexpr int kContactsTag = 0;
  static constexpr int kPriceTag = 20;
  static constexpr int kTypeTag = 30;

  // Who is topped up.
  enum class Target {
    OwnMobile,  // a mobile number, the user's own at first, or one from the contacts
    Account,    // an account typed as free text
    FuelCard,   // a fuel card: its holder's name and mobile number, and its number
  };
  // How the order's remark and description are made.
  enum class OrderForm {
    ShoppingCard,  // remark the number; gameId|fen|number|supplier address
    Alipay,        // remark the number; 00|fen|number|00
    FuelCard,      // remark the card; number|fen|card|holder name
    PhoneCredit,   // no remark; the number
    DataPackage,   // remark the number; volume|fen|number|network type
    Account,       // remark the account; gameId|fen|account|supplier address
  };

  struct Member {
    std::string title;
    std::string flag;
    std::string helpPageId;
    Target target = Target::OwnMobile;
    std::string placeholder = "输入手机号码";
    // The type row is on the screen; the user chooses the type.
    bool typeRowShown = false;
    // The arrival of the types takes the first one as the chosen type.
    bool takesFirstType = true;
    std::string typeCaptionBefore = "请选择购物卡种类";
    std::string typeCaptionAfter = "购物卡种类";
    // The prices are the data packages the service offers the number
    // ("GetPrepaidPhoneInfo"), not the type's own list.
    bool dataPackages = false;
    std::string priceCaptionBefore = "请选择充值金额";
    std::string priceCaptionAfter = "充值金额";
    double priceLabelWidth = 100;
    double pickerLeftWidth = 120;
    double pickerRightWidth = 100;
    // The white panel's height; 0: as high as its rows and the half-point lines
    // between them.
    double panelHeight = 0;
    OrderForm orderForm = OrderForm::ShoppingCard;
    // Put before the type's name in the order screen's "支付说明".
    std::string descriptionPrefix;
    TWLHelpSidePanel::CoverTap coverTap = TWLHelpSidePanel::CoverTap::Closes;
    // When set, the drawer's open flag belongs to the screen class of that name, shared
    // by all its screens; when empty, each screen has its own.
    std::string drawerClass;
    // The type row is made (its captions, value and arrow) but left off the panel, so
    // only the first type is ever used.
    bool typeRowUnplaced = false;
  };

  static Member shoppingCardMember();
  static Member alipayMember();
  static Member refuelMember();
  static Member mobileRechargeMember();
  static Member flowCardMember();
  static Member qcoinMember();
  static Member gameCoinsMember();

  explicit TWLTopUpFormViewController(Member member);

  const Member& member() const { return member_; }
  const std::vector<TWLTopUpType>& rechargeTypeList() const { return rechargeTypeList_; }
  const std::vector<Dictionary>& rechargePriceList() const { return rechargePriceList_; }
  // The chosen type and price; nothing until chosen.
  std::optional<size_t> rechargeTypeSelectedIndex() const { return rechargeTypeSelectedIndex_; }
  std::optional<size_t> rechargePriceSelectedIndex() const { return rechargePriceSelectedIndex_; }
  // 0 the types, 1 the prices: what the picker showed last.
  int pickerViewType() const { return pickerViewType_; }
  // "" until a pay method is chosen, then "01" (card) or "02" (balance).
  const std::string& payType() const { return payType_; }
  // The order asked for at the last accepted "下一步".
  const std::optional<TWLModelOrder>& requestOrder() const { return requestOrder_; }

  // Made when the view loads; the holder's name and the card number only on the fuel
  // card's form, the type row only where it is shown.
  const std::shared_ptr<kit::View>& topView() const { return topView_; }
  const std::shared_ptr<kit::TextField>& mobileNoTextField() const { return mobileNoTextField_; }
  const std::shared_ptr<kit::TextField>& realNameTextField() const { return realNameTextField_; }
  const std::shared_ptr<kit::TextField>& cardNoTextField() const { return cardNoTextField_; }
  const std::shared_ptr<kit::Label>& rechargeTypeSelectLabel() const { return rechargeTypeSelectLabel_; }
  const std::shared_ptr<kit::Label>& rechargeTypeLabel() const { return rechargeTypeLabel_; }
  const std::shared_ptr<kit::Label>& rechargeQuantityLabel() const { return rechargeQuantityLabel_; }
  const std::shared_ptr<kit::Label>& rechargePriceLabel() const { return rechargePriceLabel_; }
  const std::shared_ptr<kit::Label>& rateTipLabel() const { return rateTipLabel_; }
  const std::shared_ptr<kit::Button>& accountPayButton() const { return accountPayButton_; }
  const std::shared_ptr<kit::Button>& cardPayButton() const { return cardPayButton_; }
  const std::shared_ptr<TWLCompletionButton>& nextStepButton() const { return nextStepButton_; }
  const std::shared_ptr<kit::PickerView>& rechargePricePicker() const { return rechargePricePicker_; }
  const std::shared_ptr<kit::View>& pickerMenuLabel() const { return pickerMenuLabel_; }
  const TWLHelpSidePanel& helpPanel() const { return helpPanel_; }
  bool nextButtonLooksEnabled() const { return looksEnabled_; }

  // Tap targets by tag: the contacts (0), the price row (20), the type row (30).
  void navigateToSelectPage(int tag);
  void navigateToSelects(int tag);
  void showPickerView();
  void confirmRechargePrice();
  void cancelRechargePriceSelect();
  // The balance (true) or the card.
  void choosePayMethod(bool account);
  void changeNextButtonBackground();
  void queryPrepaidPhoneInfo();
  void createOrder();
  void rightMenuClicked() override { helpPanel_.toggle(); }
  void coverViewClicked() { helpPanel_.coverTapped(); }

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int pickerNumberOfComponents(kit::PickerView&) override { return 2; }
  int pickerNumberOfRows(kit::PickerView& picker, int component) override;
  std::string pickerTitleForRow(kit::PickerView& picker, int row, int component) override;
  std::shared_ptr<kit::View> pickerViewForRow(kit::PickerView& picker, int row, int component,
                                              std::shared_ptr<kit::View> reusing) override;
  double pickerWidthForComponent(kit::PickerView&, int component) override;
  double pickerRowHeight(kit::PickerView&, int) override { return 30; }

protected:
  void viewDidLoad() override;

private:
  void buildPanel();
  void buildPicker();
  std::shared_ptr<kit::TextField> addField(kit::View& panel, double y, double width, const char* placeholder);
  // The type row on the panel at y; with no panel, made but not placed.
  void addTypeRow(kit::View* panel, double y);
  void addPriceRow(kit::View& panel, double y);
  void hidePicker();
  // The type at the index becomes the chosen one, with its prices and rate; another
  // name than the one shown empties the price.
  void chooseType(size_t index);
  void clearPrice();
  // The picker's text of a price row, and the price row's label once chosen.
  std::string priceRowTitle(const Dictionary& row) const;
  std::string priceRowLabel(const Dictionary& row) const;
  std::string priceRowValue(const Dictionary& row) const;
  // The target text the order and the order screen name.
  std::string targetText() const;
  void handleTypes(const XRURLResponse& reply);
  void handlePrices(const XRURLResponse& reply);
  void handleOrder(const XRURLResponse& reply);

  Member member_;
  std::vector<TWLTopUpType> rechargeTypeList_;
  std::vector<Dictionary> rechargePriceList_;
  std::optional<size_t> rechargeTypeSelectedIndex_;
  std::optional<size_t> rechargePriceSelectedIndex_;
  int pickerViewType_ = 0;
  std::string payType_;
  std::optional<TWLModelOrder> requestOrder_;
  bool looksEnabled_ = false;

  std::shared_ptr<kit::View> topView_;
  std::shared_ptr<kit::TextField> mobileNoTextField_;
  std::shared_ptr<kit::TextField> realNameTextField_;
  std::shared_ptr<kit::TextField> cardNoTextField_;
  std::shared_ptr<kit::Label> rechargeTypeSelectLabel_;
  std::shared_ptr<kit::Label> rechargeTypeLabel_;
  std::shared_ptr<kit::Label> rechargeQuantityLabel_;
  std::shared_ptr<kit::Label> rechargePriceLabel_;
  std::shared_ptr<kit::Label> rateTipLabel_;
  std::shared_ptr<kit::Button> accountPayButton_;
  std::shared_ptr<kit::Button> cardPayButton_;
  std::shared_ptr<TWLCompletionButton> nextStepButton_;
  std::shared_ptr<kit::PickerView> rechargePricePicker_;
  std::shared_ptr<kit::View> pickerMenuLabel_;
  TWLHelpSidePanel helpPanel_;
  TWLContactsIntake contacts_;
};

}  // namespace tarnwel
