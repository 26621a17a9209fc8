/*
 * Lays the address form out from top to bottom with a running offset y that the local helpers
 * share by reference. Each band, line and field is placed at y and then moves it down, so the
 * order of the calls is the order on screen, and a row added or removed shifts everything below
 * it.
 */
#include "tarnwel/account/TWLAddressForm.h"

#include "tarnwel/account/TWLUserSideSupport.h"

namespace tarnwel {

using namespace userside;

TWLAddressForm TWLAddressForm::make(double width, double detailHeight, const TWLModelAddress& address) {
  TWLAddressForm form;
  form.panel = kit::View::make({0, 0, width, 232 + detailHeight});
  form.panel->setBackgroundColor(kit::Color::white());
  kit::View& panel = *form.panel;
  const kit::Font font = kit::Font::named("ArialMT", 15);
  double y = 0;

  auto band = [&] {
    auto v = kit::View::make({0, y, width, 15});
    v->setBackgroundColor(panelGrey());
    panel.addSubview(v);
    y += 15;
  };
  // The inset x also shortens the line, so it always ends at the right edge: 13 separates rows
  // within a group, 0 closes a group.
  auto line = [&](double x) {
    auto v = kit::View::make({x, y, width - x, 0.5});
    v->setBackgroundColor(lightGrey());
    panel.addSubview(v);
    y += 0.5;
  };
  // Leaves y alone, so that the input placed next shares the caption's row.
  auto caption = [&](const char* text) {
    auto label = kit::Label::make({13, y, 80, 45}, text);
    label->setFont(font);
    panel.addSubview(label);
  };
  auto field = [&](const char* title, const char* placeholder, const std::string& text) {
    caption(title);
    // Starts at 100 and leaves 40 free on the right: a width of 320 gives a field 180 wide, ending
    // at 280.
    auto f = kit::TextField::make({100, y, width - 140, 45});
    f->setFont(font);
    f->setPlaceholder(placeholder);
    f->setClearButtonMode(kit::ViewMode::WhileEditing);
    f->setText(text);
    panel.addSubview(f);
    y += 45;
    return f;
  };

  band();
  line(0);
  form.nameTextField = field("收货人", "请输入真实姓名", address.contactName);
  line(13);
  form.phoneTextField = field("手机号", "请输入手机号码", address.contactPhone);
  form.phoneTextField->setKeyboardKind(kit::KeyboardKind::PhonePad);
  line(0);
  band();
  line(0);
  form.addressInfoLabel = kit::Label::make({13, y, 300, 45});
  form.addressInfoLabel->setFont(font);
  panel.addSubview(form.addressInfoLabel);
  y += 45;
  line(0);
  band();
  line(0);
  form.postalCodeTextField = field("邮政编码", "请输入邮政编码", address.postalCode);
  form.postalCodeTextField->setKeyboardKind(kit::KeyboardKind::NumberPad);
  line(13);
  caption("详细地址");
  form.addressDetailTextView = UIPlaceHolderTextView::make({90, y + 4, 210, detailHeight});
  form.addressDetailTextView->setPlaceholder("请输入详细地址，无需重复填写省、市、区");
  form.addressDetailTextView->setClipsToBounds(true);
  form.addressDetailTextView->setFont(font);
  form.addressDetailTextView->setBackgroundColor(kit::Color::white());
  form.addressDetailTextView->setText(address.detailAddress);
  panel.addSubview(form.addressDetailTextView);
  // Counts the 4 points of gap above the text view as well as its height.
  y += 4 + detailHeight;
  line(0);
  // Three bands (45), four rows (180), eight lines (4) and the gap (4) make 233 plus detailHeight,
  // so 303 for a detailHeight of 70.
  form.bottom = y;
  return form;
}

}  // namespace tarnwel
