#pragma once
// The form the payments to a mobile number share: the payee's number (typed, the own
// number or one from the contacts) with its payee check ("UserInfoQuery"), the amount,
// a reason row with its picker and bar, the next button and the help drawer. Each
// payment screen states its differences: the picker's content, the messages, the extra
// checks, the order's identity and the screen the order opens.
#include "kit/ui/PickerView.h"
#include "tarnwel/controls/TWLContactsIntake.h"
#include "tarnwel/controls/TWLHelpSidePanel.h"
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Label;
class TextField;
class View;
class WebView;
}  // namespace kit

namespace tarnwel {

class TWLCompletionButton;
class TWLMoneyTextField;
class TWLServicePaymentOrderViewController;

class TWLServicePaymentFormViewController : public TWLBaseViewController,
                                            public kit::PickerDataSource,
                                            public kit::PickerDelegate {
public:
  static constexpr const char* kWaitTitle = "请求中,请稍等...";
  static constexpr const char* kInvalidNumber = "请输入有效的11位手机号！";
  static constexpr const char* kUnregisteredAlert = "抱歉,此手机号用户暂未注册,请核实账户是否正确!";
  static constexpr const char* kOwnNumber = "抱歉,不能选择本账户手机号!";
  static constexpr const char* kNoAmount = "请输入付款金额!";

  // How a message reaches the user.
  enum class Notice { Toast, Alert };

  // What tells one payment form from another.
  struct Form {
    std::string helpPageId;
    double panelHeight = 238;
    // The strip under the amount field (it holds the fee or the balance line).
    double stripHeight = 40;
    bool ownNumberIcon = true;
    Notice invalidNumber = Notice::Toast;
    // The user's own number is refused as payee.
    bool refusesOwnNumber = false;
    // Shown when the payee check answers that the number is not registered.
    Notice unregistered = Notice::Alert;
    std::string unregisteredText = kUnregisteredAlert;
    // The next step orders only while the latest payee check answered "0000" (that mark
    // stays through edits of the number until another check answers). Without it only
    // an answer that the number is not registered stops the next step, and that mark
    // stays through edits until a check answers "0000".
    bool ordersOnlyForRegisteredPayee = true;
    // A registered payee's reply without a real name shows the application's user name,
    // as an empty one does; when false it shows no name (the order names the number).
    bool missingNameAsAppUser = true;
    // When set, the drawer's open flag belongs to the screen class of that name, shared
    // by all its screens; when empty, each screen has its own.
    std::string drawerClass;
  };

  // The order's service identity.
  struct OrderIdentity {
    std::string merchantId;
    std::string productId;
    std::string payTool;
    std::string merchantName;
  };

  explicit TWLServicePaymentFormViewController(Form form);

  // The payee check's outcome: registered once a check answered "0000"; refused once one
  // answered that the number is not registered. Every edit of the number forgets the
  // payee's name; where the form orders only for a registered payee the outcome stays
  // until a check of the new number answers, elsewhere the first is forgotten.
  bool hasRegistedOfReceiveAccount() const { return registered_; }
  bool payeeRefused() const { return refused_; }
  // The order built at the latest accepted next step.
  const std::optional<TWLModelOrder>& requestOrder() const { return requestOrder_; }
  // The reason list ("货款" to "水电费") and the confirmed reason's index.
  static const std::vector<std::string>& paymentReasonList();
  size_t paymentReasonIndex() const { return paymentReasonIndex_; }

  // Made when the view loads.
  const std::shared_ptr<kit::View>& topView() const { return topView_; }
  const std::shared_ptr<kit::TextField>& mobileNoTextField() const { return mobileNoTextField_; }
  const std::shared_ptr<kit::Label>& payeeNameLabel() const { return payeeNameLabel_; }
  const std::shared_ptr<TWLMoneyTextField>& paymentAmountTextField() const { return paymentAmountTextField_; }
  const std::shared_ptr<kit::Label>& paymentReasonLabel() const { return paymentReasonLabel_; }
  const std::shared_ptr<TWLCompletionButton>& nextStepButton() const { return nextStepButton_; }
  const std::shared_ptr<kit::PickerView>& paymentReasonPicker() const { return paymentReasonPicker_; }
  const std::shared_ptr<kit::View>& pickerMenuLabel() const { return pickerMenuLabel_; }
  const TWLHelpSidePanel& helpPanel() const { return helpPanel_; }
  const std::shared_ptr<kit::WebView>& webView() const { return helpPanel_.webView(); }
  const std::shared_ptr<kit::View>& coverView() const { return helpPanel_.coverView(); }
  // The next button shows the enabled colours.
  bool nextButtonLooksEnabled() const { return looksEnabled_; }

  // The contacts icon (tag 0) and the own-number icon (tag 1).
  void navigateToSelectPage(int tag);
  // Puts the signed-in user's number in the field and checks it.
  void useLocalMobileNo();
  // The check of the number in the field (also at the end of its editing). Only the
  // answer for the number still in the field counts.
  void userInfoQuery();
  // The reason row: shows the picker and its bar; the bar hides them or confirms.
  void selectPaymentReason();
  void cancelPaymentReason();
  virtual void confirmPaymentReason();
  void changeNextButtonBackground();
  void nextStep();
  // The help icon opens and closes the drawer; a tap on its cover closes it.
  void rightMenuClicked() override { helpPanel_.toggle(); }
  void coverViewClicked() { helpPanel_.coverTapped(); }

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  // The reason picker: "付款理由" beside the reasons.
  int pickerNumberOfComponents(kit::PickerView&) override { return 2; }
  int pickerNumberOfRows(kit::PickerView& picker, int component) override;
  std::string pickerTitleForRow(kit::PickerView& picker, int row, int component) override;
  std::shared_ptr<kit::View> pickerViewForRow(kit::PickerView& picker, int row, int component,
                                              std::shared_ptr<kit::View> reusing) override;
  double pickerWidthForComponent(kit::PickerView&, int component) override { return component == 0 ? 60 : 100; }
  double pickerRowHeight(kit::PickerView&, int) override { return 30; }

protected:
  void viewDidLoad() override;

  // Screens whose form depends on what the opener set adjust it before the view loads.
  Form& form() { return form_; }
  // The signed-in user's number; "" when signed out.
  static std::string ownMobileNo();
  // The row labels of the picker: left-aligned black text on clear.
  static std::shared_ptr<kit::View> pickerRowLabel(double width, std::string text, double fontSize);
  // Three labels side by side in the strip under the amount field, each as wide as its
  // text; the middle one in blue (a fee, a balance).
  void addStripLine(const std::vector<std::string>& texts, double middleFontSize);
  void showPicker(bool shown);
  void tell(Notice notice, const std::string& text);

  // The form looks complete: number and amount filled, an amount of whole fen.
  virtual bool formLooksComplete();
  // The look stays as it was (the merchant payment while its payee is refused).
  virtual bool keepsNextButtonLook() { return false; }
  // The next step with a payee not known to be registered (where the form orders only for
  // one), or answered not registered: tells the user it is not registered.
  virtual void payeeRefusedOnNext();
  // After the number, payee and amount checks of the next step: the screen's own
  // checks, which tell the user what fails.
  virtual bool orderAccepted() { return true; }
  virtual OrderIdentity orderIdentity() = 0;
  // Opens the order screen for the order built from the reply.
  virtual void openOrder(TWLModelOrder order) = 0;
  // Other replies of the screen.
  virtual void handleReply(const XRURLResponse&, const std::string&) {}

  // Gives the order screen the order and the payee, and pushes it without animation.
  void pushOrderScreen(std::shared_ptr<TWLServicePaymentOrderViewController> screen, TWLModelOrder order);
  void setReasonText(const std::string& text, kit::Color color);

private:
  void buildPanel();
  void buildPicker();
  void contactPicked(const std::string& number);
  // A valid number, and not the own one where that is refused; tells what fails.
  bool numberAccepted(const std::string& number);
  // The number in the field changed: its payee and check no longer hold.
  void forgetPayee();
  void handlePayee(const XRURLResponse& reply);
  void handleOrder(const XRURLResponse& reply);

  Form form_;
  bool registered_ = false;
  bool refused_ = false;
  bool looksEnabled_ = false;
  size_t paymentReasonIndex_ = 0;
  std::optional<TWLModelOrder> requestOrder_;
  std::shared_ptr<kit::View> topView_;
  std::shared_ptr<kit::TextField> mobileNoTextField_;
  std::shared_ptr<kit::Label> payeeNameLabel_;
  std::shared_ptr<TWLMoneyTextField> paymentAmountTextField_;
  std::shared_ptr<kit::Label> paymentReasonLabel_;
  std::shared_ptr<TWLCompletionButton> nextStepButton_;
  std::shared_ptr<kit::PickerView> paymentReasonPicker_;
  std::shared_ptr<kit::View> pickerMenuLabel_;
  TWLHelpSidePanel helpPanel_;
  TWLContactsIntake contacts_;
};

}  // namespace tarnwel
