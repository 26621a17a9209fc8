#pragma once
// The base of the screens on which a person signs with a finger. The content is laid
// out on a landscape surface (the screen's height wide, its width high) turned a
// quarter clockwise, so that it fills the portrait screen and the signature pad runs
// along the long side: the close icon, the amount (unless hidden), the pad between two
// rules, the agreement line with the date and time the view was built (unless the top
// line is hidden), a clear button
// and a confirm button. The screen has no top bar. Subclasses set the properties in
// their constructors (they are read once, when the view is built) and implement sign();
// the base sends no request.
#include "kit/gfx/Color.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>
#include <string_view>

namespace kit {
class Button;
class Label;
class View;
}  // namespace kit

namespace tarnwel {

class TWLSignatureView;

class TWLBaseSignatureViewController : public TWLBaseViewController {
public:
  static constexpr kit::Color kBackgroundColor = kit::Color::rgb(240, 240, 240);
  static constexpr kit::Color kDefaultConfirmFillColor = kit::Color::rgb(248, 155, 59);

  TWLBaseSignatureViewController();
  ~TWLBaseSignatureViewController() override;

  // The amount in fen as decimal digits; shown in yuan ("0.00" when not a number).
  const std::string& total() const { return total_; }
  void setTotal(std::string value) { total_ = std::move(value); }
  // Leaves out the amount and its currency label.
  bool totalHidden() const { return totalHidden_; }
  void setTotalHidden(bool hidden) { totalHidden_ = hidden; }
  // Leaves out the amount and the date and time line (both rules are always drawn).
  bool topLineHidden() const { return topLineHidden_; }
  void setTopLineHidden(bool hidden) { topLineHidden_ = hidden; }
  // The line under the pad.
  const std::string& agreementDescriptionText() const { return agreementDescriptionText_; }
  void setAgreementDescriptionText(std::string text) { agreementDescriptionText_ = std::move(text); }
  const std::string& confirmButtonText() const { return confirmButtonText_; }
  void setConfirmButtonText(std::string text) { confirmButtonText_ = std::move(text); }
  kit::Color confirmButtonFillColor() const { return confirmButtonFillColor_; }
  void setConfirmButtonFillColor(kit::Color color) { confirmButtonFillColor_ = color; }

  // The pad is replaced by clearSign(): read it afresh each time.
  const std::shared_ptr<TWLSignatureView>& signatureCanvasView() const { return signatureCanvasView_; }
  const std::shared_ptr<kit::Button>& signatureConfirmButton() const { return signatureConfirmButton_; }
  const std::shared_ptr<kit::Button>& clearSignatureButton() const { return clearSignatureButton_; }
  // The landscape surface everything is laid out on, and a few of its parts.
  const std::shared_ptr<kit::View>& landscapeView() const { return landscapeView_; }
  const std::shared_ptr<kit::View>& closeIconView() const { return closeIconView_; }
  // Nothing while the amount, or the date line, is hidden.
  const std::shared_ptr<kit::Label>& amountLabel() const { return amountLabel_; }
  const std::shared_ptr<kit::Label>& dateTimeLabel() const { return dateTimeLabel_; }

  // The confirm button's action; the base does nothing.
  virtual void sign() {}
  // The clear button's action; the base replaces the pad with an empty one.
  virtual void clearSign();
  // The close icon's action; the base pops this screen without animation.
  virtual void closeWindow();

  // The amount shown for a total in fen: "123.45" for "12345", "0.00" for "" or "abc".
  static std::string amountText(std::string_view total);

protected:
  void viewDidLoad() override;
  // The confirm button's title and backgrounds as the properties give them.
  void applyConfirmButtonLook();

private:
  std::shared_ptr<TWLSignatureView> makeCanvas(kit::Rect frame) const;

  std::string total_;
  bool totalHidden_ = true;
  bool topLineHidden_ = false;
  std::string agreementDescriptionText_;
  std::string confirmButtonText_ = "支付确认";
  kit::Color confirmButtonFillColor_ = kDefaultConfirmFillColor;

  std::shared_ptr<kit::View> landscapeView_;
  std::shared_ptr<kit::View> closeIconView_;
  std::shared_ptr<kit::Label> amountLabel_;
  std::shared_ptr<kit::Label> dateTimeLabel_;
  std::shared_ptr<TWLSignatureView> signatureCanvasView_;
  std::shared_ptr<kit::Button> signatureConfirmButton_;
  std::shared_ptr<kit::Button> clearSignatureButton_;
};

}  // namespace tarnwel
