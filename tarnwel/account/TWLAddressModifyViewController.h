#pragma once
// "新建收货地址" / "修改收货地址": the receiver's name, mobile number, region, postal code
// and street address of a delivery address. "保存" checks the input, one toast per
// problem, and sends the new or changed address; the region comes from the region
// picker (TWLAddressCitySelectViewController).
#include "tarnwel/account/TWLAddressCitySelectViewController.h"
#include "tarnwel/account/TWLAddressForm.h"
#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/models/TWLModelAddress.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class ScrollView;
}

namespace tarnwel {

class TWLAddressModifyViewController final : public TWLBaseViewController, public TWLAgencyCitySelectDelegate {
public:
  TWLAddressModifyViewController();
  // A save or change whose answer was lost, told with until when it may still be made.
  // The list does not prove it missing before then: it is asked again at that time.
  static constexpr const char* kAddUnknownText = "新增收货地址结果未知，它仍可能在%s前完成，届时将重新查询地址列表，请勿重复新增";
  static constexpr const char* kChangeUnknownText = "修改收货地址结果未知，它仍可能在%s前完成，届时将重新查询地址列表";

  // The address changed, set by the opener before the screen loads; a new, empty one
  // with status "0" when none was set.
  const std::optional<TWLModelAddress>& addressInfo() const { return addressInfo_; }
  void setAddressInfo(TWLModelAddress address) { addressInfo_ = std::move(address); }
  // The region part of the address text: province, city and district joined by "|".
  const std::string& address() const { return address_; }
  // The region as shown; empty until a region is known.
  const std::string& cityInfo() const { return cityInfo_; }

  // "保存".
  void rightMenuClicked() override { next(); }
  // Checks the input and sends the address.
  void next();
  // The region row: the region picker.
  void selectProvince();
  void didSelectCity(const WQLocation& locate) override;
  void goBack();
  // Back to the address list, past the detail screen.
  void navigateToListViewController();

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  // A save that never went out: nothing changed, the input stays and may be saved again.
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;

  const std::shared_ptr<kit::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<kit::TextField>& nameTextField() const { return form_.nameTextField; }
  const std::shared_ptr<kit::TextField>& phoneTextField() const { return form_.phoneTextField; }
  const std::shared_ptr<kit::TextField>& postalCodeTextField() const { return form_.postalCodeTextField; }
  const std::shared_ptr<kit::Label>& addressInfoLabel() const { return form_.addressInfoLabel; }
  const std::shared_ptr<UIPlaceHolderTextView>& addressDetailTextView() const { return form_.addressDetailTextView; }

protected:
  void viewDidLoad() override;

private:
  // Asks the address list, which tells what became of an earlier write kept.
  bool askList();
  // The first problem with the input, as its toast text; nothing when it may be sent.
  std::optional<std::string> check();

  std::optional<TWLModelAddress> addressInfo_;
  // Set once the service has taken the address, or may have (its answer was lost): the
  // screen is on its way back to the list, and a second 保存 meanwhile must not save it
  // again.
  bool saved_ = false;
  std::string address_;
  std::string cityInfo_;
  std::shared_ptr<kit::ScrollView> scrollView_;
  TWLAddressForm form_;
  // The kept item of the save on its way, and when it went.
  std::string sendingItem_;
  std::optional<TWLKeptWrite> sentWrite_;
  // The address list's kept writes, looked up before a save while one is not known.
  TWLListWrites writes_{"address"};
};

}  // namespace tarnwel
