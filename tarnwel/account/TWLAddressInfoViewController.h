#pragma once
// "收货地址": one delivery address, read-only, with "修改" (the editor) and, unless it is
// already the default, a button that makes it the default address. Once that is answered
// the screen goes back to the list, which asks again as it appears: with the tick where
// the service put it, also after an answer that was lost (the address may have been
// made the default or not; the toast says the result is not known and to look at the
// list). Nothing is sent again from here on the way back. The change is a write of the
// address list (TWLKeptWrites): kept as not known until its reply is read or the list
// shows the tick, the toast says until when it may still be made, and while a write of
// the list is not known the button looks the list up first and tells what became of it.
#include "tarnwel/account/TWLAddressForm.h"
#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/models/TWLModelAddress.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <optional>

namespace kit {
class ScrollView;
}

namespace tarnwel {

class TWLCompletionButton;

class TWLAddressInfoViewController final : public TWLBaseViewController {
public:
  // The toast of a change whose answer was lost ("%s": until when it may still be made).
  // The list does not prove it missing before then: it is asked again at that time.
  static constexpr const char* kDefaultUnknownText = "设置默认收货地址结果未知，它仍可能在%s前完成，届时将重新查询地址列表";

  TWLAddressInfoViewController();

  // Set by the opener before the screen is pushed.
  const TWLModelAddress& addressInfo() const { return addressInfo_; }
  void setAddressInfo(TWLModelAddress address) { addressInfo_ = std::move(address); }

  // "修改": the editor with this address.
  void rightMenuClicked() override;
  // The set-as-default button.
  void next();
  void goBack();

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  // A change that was not sent changed nothing: its reason is shown and the button stays.
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;

  const std::shared_ptr<kit::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<TWLCompletionButton>& nextStepButton() const { return nextStepButton_; }
  const std::shared_ptr<kit::TextField>& nameTextField() const { return form_.nameTextField; }
  const std::shared_ptr<kit::TextField>& phoneTextField() const { return form_.phoneTextField; }
  const std::shared_ptr<kit::TextField>& postalCodeTextField() const { return form_.postalCodeTextField; }
  const std::shared_ptr<kit::Label>& addressInfoLabel() const { return form_.addressInfoLabel; }
  const std::shared_ptr<UIPlaceHolderTextView>& addressDetailTextView() const { return form_.addressDetailTextView; }

protected:
  void viewDidLoad() override;

private:
  TWLModelAddress addressInfo_;
  std::shared_ptr<kit::ScrollView> scrollView_;
  TWLAddressForm form_;
  std::shared_ptr<TWLCompletionButton> nextStepButton_;
  // The change was answered (or its answer lost): the screen is on its way back.
  bool leaving_ = false;
  // The change on its way, kept while its outcome is not known.
  std::optional<TWLKeptWrite> sentWrite_;
  TWLListWrites writes_{"address"};
  bool askList();
  void sendDefault();
};

}  // namespace tarnwel
