#include "tarnwel/account/TWLAddressModifyViewController.h"

#include "tarnwel/account/TWLAddressWrites.h"

#include "kit/core/Timer.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/ScrollView.h"
#include "tarnwel/account/TWLAddressListViewController.h"
#include "tarnwel/account/TWLUserSideSupport.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/tools/TWLTool.h"

#include <utility>

namespace tarnwel {

using namespace userside;

TWLAddressModifyViewController::TWLAddressModifyViewController() {
  setRightMenuText("保存");
  writes_.reload = [this] { return askList(); };
}

void TWLAddressModifyViewController::viewDidLoad() {
  setTitleText(addressInfo_ ? "修改收货地址" : "新建收货地址");
  TWLBaseViewController::viewDidLoad();
  if (addressInfo_) {
    address_ = addressInfo_->province + "|" + addressInfo_->city + "|" + addressInfo_->area;
  } else {
    addressInfo_ = TWLModelAddress{};
    addressInfo_->status = "0";
  }

  const kit::Size screen = mainScreenSize();
  const double top = TWLCommon::navigationBarBottom();
  view()->setBackgroundColor(panelGrey());
  scrollView_ = kit::ScrollView::make({0, top, screen.width, screen.height - top});
  scrollView_->setContentSize({screen.width, 550});
  view()->addSubview(scrollView_);

  form_ = TWLAddressForm::make(screen.width, 100, *addressInfo_);
  auto& region = *form_.addressInfoLabel;
  region.setText("省、市、区（县）");
  if (!addressInfo_->province.empty()) {
    cityInfo_ = addressInfo_->province + " " + addressInfo_->city + " " + addressInfo_->area;
    region.setText(cityInfo_);
  }
  region.setUserInteractionEnabled(true);
  std::weak_ptr<TWLAddressModifyViewController> weak = weakAs<TWLAddressModifyViewController>();
  region.addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto screen = weak.lock()) screen->selectProvince();
  }));
  form_.panel->addSubview(kit::ImageView::make({screen.width - 23, region.frame().minY() + 16, 13, 13}, "list_arrow"));
  scrollView_->addSubview(form_.panel);
}

void TWLAddressModifyViewController::selectProvince() {
  auto picker = std::make_shared<TWLAddressCitySelectViewController>();
  picker->setDelegate(weakAs<TWLAgencyCitySelectDelegate>());
  if (auto stack = navigationStack()) stack->push(picker, true);
}

void TWLAddressModifyViewController::didSelectCity(const WQLocation& locate) {
  const std::string province = locate.provinceName.value_or("");
  const std::string city = locate.cityName.value_or("");
  const std::string area = locate.areaName.value_or("");
  address_ = province + "|" + city + "|" + area;
  cityInfo_ = province + city + area;
  if (form_.addressInfoLabel) form_.addressInfoLabel->setText(cityInfo_);
}

std::optional<std::string> TWLAddressModifyViewController::check() {
  kit::TextField& name = *form_.nameTextField;
  kit::TextField& phone = *form_.phoneTextField;
  name.setText(removing(name.text(), " "));
  phone.setText(removing(phone.text(), " "));
  if (name.text().empty()) return "请输入姓名!";
  if (!TWLTool::isValidateUserName(name.text())) return "姓名字数应为2~16个!";
  if (phone.text().empty()) return "请填写电话号码!";
  // Only the lengths of the phone and the postal code are checked.
  if (characterCount(phone.text()) != 11) return "请输入正确的手机号码!";
  if (cityInfo_.empty()) return "请选择省市区!";
  const std::string& postalCode = form_.postalCodeTextField->text();
  if (postalCode.empty()) return "请输入邮政编码";
  if (characterCount(postalCode) != 6) return "请输入正确的邮政编码!";
  // The street may not hold the separator of the address text's parts.
  UIPlaceHolderTextView& street = *form_.addressDetailTextView;
  street.setText(removing(street.text(), "|"));
  const size_t length = characterCount(street.text());
  if (length < 5 || length > 50) return "联系地址字数应为5~50个!";
  return std::nullopt;
}

void TWLAddressModifyViewController::next() {
  if (!form_.nameTextField || !addressInfo_ || saved_) return;
  if (auto problem = check()) {
    toast(*problem);
    return;
  }
  const bool isNew = addressInfo_->addressId.empty();
  // The fields in the order the service's two requests list them (a save names its
  // code last, a change first and its id before the status).
  Fields request;
  if (!isNew) request.set("application", "UpdateReceivAddress");
  request.set("contactPhone", form_.phoneTextField->text());
  request.set("contactName", form_.nameTextField->text());
  request.set("address", address_ + "|" + form_.addressDetailTextView->text());
  request.set("postalCode", form_.postalCodeTextField->text());
  if (!isNew) request.set("id", addressInfo_->addressId);
  request.set("status", addressInfo_->status);
  if (isNew) request.set("application", "SaveReceivAddress");
  const std::string signature = twlAddressSignature(request.value("contactName"), request.value("contactPhone"),
                                                    request.value("postalCode"), request.value("address"));
  const std::string item = isNew ? twlAddressAddItem(signature) : twlAddressChangeItem(addressInfo_->addressId);
  // While an earlier write of the address list is not known (a save held on its way, on
  // this screen or another, before a restart too), the list is looked up first and what
  // became of it told; this one goes only once nothing is open and the same address was
  // not found saved already.
  writes_.before(writes_.whileAlive([this, request, item, signature, isNew] {
                   if (saved_ || !sendingItem_.empty()) return;
                   sendingItem_ = item;
                   sentWrite_ = TWLKeptWrites::sending(kTWLAddressList, item, isNew ? "save" : "change", signature);
                   showWaitView("请求中,请稍等...");
                   if (isNew) {
                     interface().saveReceivAddress(request);
                   } else {
                     interface().updateReceivAddress(request);
                   }
                 }),
                 item, twlTellWriteHeld);
}

bool TWLAddressModifyViewController::askList() {
  showWaitView("请求中,请稍等...");
  return interface().getReceivAddress({{"application", "GetReceivAddress"}});
}

void TWLAddressModifyViewController::goBack() {
  // Only this screen: the user may have left it before the delayed return.
  auto stack = navigationStack();
  if (stack && stack->topScreen().get() == this) stack->pop(true);
}

void TWLAddressModifyViewController::navigateToListViewController() {
  auto stack = navigationStack();
  if (!stack || stack->topScreen().get() != this) return;
  if (auto list = stack->firstOfType<TWLAddressListViewController>()) {
    stack->popTo(*list, true);
  } else {
    stack->pop(true);
  }
}

void TWLAddressModifyViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose == "GetReceivAddress") {
    hideWaitView();
    twlAddressListAnswered(writes_, respCode(), respOK(), reply.value("data"));
    return;
  }
  const bool saved = purpose == "SaveReceivAddress";
  if (!saved && purpose != "UpdateReceivAddress") return;
  hideWaitView();
  const std::string item = std::exchange(sendingItem_, std::string());
  const std::optional<TWLKeptWrite> kept = std::exchange(sentWrite_, std::nullopt);
  // Read (taken or refused): final. Lost: kept as not known until the list shows it or
  // it can no longer arrive.
  if (!twlReplyLost(reply)) TWLKeptWrites::settled(kTWLAddressList, item);
  if (!respOK() && !twlReplyLost(reply)) {
    toast(respDesc());
    return;
  }
  // No answer (or a repeat refused as already seen): the address may have been saved, so
  // it is not told as failed. Nor may the
  // editor stay to send it again blind, which would save a second copy: it goes back to
  // the list, as after a save, and the list, asked for again as it appears, shows whether
  // the address was taken.
  const bool known = respOK();
  saved_ = true;
  if (known)
    toast(saved ? "新增收货地址成功" : "修改收货地址成功");
  else if (kept)
    toast(TWLKeptWrites::untilText(saved ? kAddUnknownText : kChangeUnknownText, *kept));
  else
    toast(saved ? "新增收货地址结果未知，它仍可能完成，请勿重复新增，稍后再查看地址列表"
                : "修改收货地址结果未知，它仍可能完成，请稍后再查看地址列表");
  auto weak = weakAs<TWLAddressModifyViewController>();
  if (saved) {
    kit::Timer::singleShot<TWLAddressModifyViewController>(kit::seconds(1.0), weak,
                                                           [](TWLAddressModifyViewController& s) { s.goBack(); });
  } else {
    kit::Timer::singleShot<TWLAddressModifyViewController>(
        kit::seconds(1.0), weak, [](TWLAddressModifyViewController& s) { s.navigateToListViewController(); });
  }
}

bool TWLAddressModifyViewController::twlRequestNotSent(const std::string& purpose, const std::string& why) {
  if (purpose == "GetReceivAddress") {
    hideWaitView();
    writes_.listFailed();
    return false;
  }
  if (purpose != "SaveReceivAddress" && purpose != "UpdateReceivAddress") return false;
  hideWaitView();
  TWLKeptWrites::settled(kTWLAddressList, std::exchange(sendingItem_, std::string()));
  // Without a network the request layer's alert has said it, as on the other screens.
  // A request held for a login that was left: its description alone, as a refusal's.
  if (why != kTWLRequestNotSentOffline) toast(why);
  return true;
}

}  // namespace tarnwel
