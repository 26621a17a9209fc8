#pragma once
// The pop-up panels of the repayment and transfer screens, one dialog component: a
// dimming cover and a dialog box placed on the key window's first subview (so that they
// cover the top bar too), faded in with a pop-up of the box and faded out again; hidden,
// both stay there fully transparent and take no touches. The payee confirmation
// (account number and name once more), the holder's identity digits (six single
// digits on six places) and the tip on telling stripe from chip cards.
#include "kit/ui/TextField.h"

#include <array>
#include <memory>
#include <string>

namespace kit {
class Button;
class Label;
class View;
}  // namespace kit

namespace tarnwel {

class TWLPopUpPanel : public std::enable_shared_from_this<TWLPopUpPanel> {
public:
  virtual ~TWLPopUpPanel();
  TWLPopUpPanel(const TWLPopUpPanel&) = delete;
  TWLPopUpPanel& operator=(const TWLPopUpPanel&) = delete;

  // Fades the cover to half and the box in over 0.5 seconds while the box pops up (the
  // payee box stands opaque from its making, so only its cover fades).
  virtual void show();
  // Fades both out over 0.4 seconds.
  void hideAnimation();
  bool isShown() const { return shown_; }

  const std::shared_ptr<kit::View>& coverView() const { return coverView_; }
  const std::shared_ptr<kit::View>& alertView() const { return alertView_; }

protected:
  // A box of the size, centred on the top view and lifted by `lift` points.
  TWLPopUpPanel(double width, double height, double lift, double grey);
  // The box's scale: 0.01, 1.1, 0.9 and 1 at 0.2, 0.5, 0.75 and 1 of 0.4 seconds.
  void showAnimation();

  // The two buttons of a box that has them.
  std::shared_ptr<kit::Button> cancelBt_;
  std::shared_ptr<kit::Button> confirmBt_;

private:
  std::shared_ptr<kit::View> coverView_;
  std::shared_ptr<kit::View> alertView_;
  bool shown_ = false;
};

class MyConfirmPanel_Delegate {
public:
  virtual ~MyConfirmPanel_Delegate() = default;
  virtual void delegateMethods_MyConfirmPanel_confirm() = 0;
};

// "收款账号" / "收款人" with "不对，重新填" and "确定".
class MyConfirmPanel final : public TWLPopUpPanel {
public:
  MyConfirmPanel();
  static std::shared_ptr<MyConfirmPanel> make();

  // The number in groups of four, each followed by a space, and the name, as given:
  // what the panel shows is always what its owner confirms, never an earlier payee.
  void setContent(const std::string& cardNo, const std::string& name);
  void cancelClicked();
  void confirmClicked();

  void setDelegate(std::weak_ptr<MyConfirmPanel_Delegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<kit::Button>& cancelButton() const { return cancelBt_; }
  const std::shared_ptr<kit::Button>& confirmButton() const { return confirmBt_; }
  const std::shared_ptr<kit::Label>& cardNoLabel() const { return cardNoLb_; }
  const std::shared_ptr<kit::Label>& realNameLabel() const { return realNameLb_; }

private:
  std::weak_ptr<MyConfirmPanel_Delegate> delegate_;
  std::shared_ptr<kit::Label> cardNoLb_;
  std::shared_ptr<kit::Label> realNameLb_;
};

class MyIdentityPanel_Delegate {
public:
  virtual ~MyIdentityPanel_Delegate() = default;
  // The digits typed so far (possibly fewer than six).
  virtual void delegateMethods_MyIdentityPanel_confirm(const std::string& text) = 0;
};

// "请输入持卡人身份证后六位": a hidden number field behind six places. One character is
// taken at a time (the number pad gives digits; whatever else arrives is checked by the
// delegate), six at most; a deletion clears the last place held.
class MyIdentityPanel final : public TWLPopUpPanel, public kit::TextFieldDelegate {
public:
  MyIdentityPanel();
  static std::shared_ptr<MyIdentityPanel> make();

  // Empties the field and the places and opens the number pad.
  void show() override;
  void cancelClicked();
  void confirmClicked();
  // A tap on the six places while the panel is open: the number pad again, the digits
  // typed so far kept.
  void entryZoneTapped();
  bool textFieldShouldChange(kit::TextField& field, kit::TextRange range, const std::string& replacement) override;

  void setDelegate(std::weak_ptr<MyIdentityPanel_Delegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<kit::Button>& cancelButton() const { return cancelBt_; }
  const std::shared_ptr<kit::Button>& confirmButton() const { return confirmBt_; }
  const std::shared_ptr<kit::TextField>& hiddenField() const { return hideTf_; }
  const std::array<std::shared_ptr<kit::Label>, 6>& places() const { return places_; }
  // The sheet under the places that takes the tap (entryZoneTapped).
  const std::shared_ptr<kit::View>& entryZone() const { return entryZone_; }

private:
  void showPlaces();

  std::weak_ptr<MyIdentityPanel_Delegate> delegate_;
  std::shared_ptr<kit::TextField> hideTf_;
  std::shared_ptr<kit::View> entryZone_;
  std::array<std::shared_ptr<kit::Label>, 6> places_;
};

// "如何识别磁条卡和芯片卡": closed by a tap on the card only.
class MyCheckCardPanel final : public TWLPopUpPanel {
public:
  MyCheckCardPanel();
  static std::shared_ptr<MyCheckCardPanel> make();
  void dismissClicked() { hideAnimation(); }
};

}  // namespace tarnwel
