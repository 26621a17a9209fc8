#pragma once
// The bill account entry: for the region and bill type chosen on the bill home, the
// charging units ("QueryPayUnit") and, one unit after the other, their account classes
// ("QueryClassId"); the user confirms a unit and class in the picker, types the account
// number, accepts the self-service agreement and asks for the bill ("QueryBalance"),
// which opens the bill confirmation.
#include "kit/ui/PickerView.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/screen/TWLSettingUserInstructionsViewController.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class ImageView;
class Label;
class TextField;
}  // namespace kit

namespace tarnwel {

class TWLCompletionButton;

class TWLServicePublicPaymentViewController final : public TWLBaseViewController,
                                                    public kit::PickerDataSource,
                                                    public kit::PickerDelegate {
public:
  static constexpr const char* kNoAgreement = "请同意自动缴费服务协议";
  static constexpr const char* kNoBill = "未查询到账单信息";

  TWLServicePublicPaymentViewController();

  // Set by the bill home before the screen loads (with the title, the bill name).
  const Dictionary& cityInfo() const { return cityInfo_; }
  void setCityInfo(Dictionary cityInfo) { cityInfo_ = std::move(cityInfo); }
  const std::string& payProjectType() const { return payProjectType_; }
  void setPayProjectType(std::string type) { payProjectType_ = std::move(type); }

  const std::vector<Dictionary>& payCompanyList() const { return payCompanyList_; }
  // The class rows by their unit's payunitid.
  const std::map<std::string, std::vector<Dictionary>>& payDetailDictonary() const { return payDetailDictonary_; }
  const std::string& chargeCompanyName() const { return chargeCompanyName_; }
  const std::string& chargeCompanyCode() const { return chargeCompanyCode_; }
  const std::string& cardId() const { return cardId_; }
  bool infomationCompleted() const { return infomationCompleted_; }
  bool agreed() const;

  const std::shared_ptr<kit::TextField>& numberTextField() const { return numberTextField_; }
  const std::shared_ptr<kit::Label>& companyNameLabel() const { return companyNameLabel_; }
  const std::shared_ptr<kit::ImageView>& agreementImageView() const { return agreementImageView_; }
  const std::shared_ptr<TWLCompletionButton>& nextButton() const { return nextButton_; }
  const std::shared_ptr<kit::PickerView>& companyPickerView() const { return companyPickerView_; }
  const std::shared_ptr<kit::View>& pickerViewMenuLabel() const { return pickerViewMenuLabel_; }

  void changeButtonBackground();
  void makeAgreement();
  // The agreement line: tags 0 to 2 toggle the agreement, 3 opens the agreement page.
  void responseToTap(int tag);
  // "查询账单".
  void next();
  void showCompanyPickerView();
  void cancelCompanySelect();
  void confirmCompanySelect();
  void queryClassId();

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int pickerNumberOfComponents(kit::PickerView&) override { return 2; }
  int pickerNumberOfRows(kit::PickerView& picker, int component) override;
  std::string pickerTitleForRow(kit::PickerView& picker, int row, int component) override;
  std::shared_ptr<kit::View> pickerViewForRow(kit::PickerView& picker, int row, int component,
                                              std::shared_ptr<kit::View> reusing) override;
  double pickerWidthForComponent(kit::PickerView&, int component) override { return component == 0 ? 120 : 200; }
  double pickerRowHeight(kit::PickerView&, int) override { return 40; }
  void pickerDidSelectRow(kit::PickerView& picker, int row, int component) override;

protected:
  void viewDidLoad() override;

private:
  void buildForm();
  void buildPicker();
  // The class rows of the unit at the row; nullptr when the row is no unit or the unit
  // has none.
  const std::vector<Dictionary>* classesOfUnit(int row) const;

  Dictionary cityInfo_;
  std::string payProjectType_;
  std::string provinceId_, cityId_, provinceName_, cityName_;
  std::vector<Dictionary> payCompanyList_;
  std::map<std::string, std::vector<Dictionary>> payDetailDictonary_;
  size_t count_ = 0;
  std::string payUnitId_;
  std::string chargeCompanyName_, chargeCompanyCode_, cardId_;
  bool infomationCompleted_ = false;

  std::shared_ptr<kit::TextField> numberTextField_;
  std::shared_ptr<kit::Label> companyNameLabel_;
  std::shared_ptr<kit::ImageView> agreementImageView_;
  std::shared_ptr<TWLCompletionButton> nextButton_;
  std::shared_ptr<kit::PickerView> companyPickerView_;
  std::shared_ptr<kit::View> pickerViewMenuLabel_;
};

// "自助缴费服务协议": the agreement of the bill self-service, a help page.
class TWLServicePublicPaymentAgreementViewController final : public TWLSettingUserInstructionsViewController {
public:
  TWLServicePublicPaymentAgreementViewController();
};

}  // namespace tarnwel
