#pragma once
// "公共缴费", the utility-bill home: the user picks a region (the region picker hands it
// back) and one of three bill tiles; a tile whose bill the region collects opens the
// account entry for it. The region's bill types come from "QueryPayProject". The top
// bar's notice icon opens the bill service's notice beside the screen.
#include "tarnwel/controls/TWLCitySelectDelegate.h"
#include "tarnwel/controls/TWLHelpSidePanel.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Label;
class View;
}  // namespace kit

namespace tarnwel {

class TWLServicePublicPaymentChooseViewController final : public TWLBaseViewController,
                                                          public TWLCitySelectDelegate {
public:
  static constexpr const char* kNoRegion = "请先选择省市！";
  static constexpr const char* kUnsupported = "暂不支持此缴费项目";
  static constexpr const char* kHelpPageId = "publicrecharge.info";

  TWLServicePublicPaymentChooseViewController();

  // The bill name of a tile tag (0 water, 1 electricity, 2 gas); "" for another tag.
  static std::string billName(int tag);

  // The chosen region's record; none until one is chosen.
  const std::optional<Dictionary>& cityInfo() const { return cityInfo_; }
  // The chosen region's bill types, as the service listed them; none while its
  // answer is awaited or after it failed.
  const std::vector<Dictionary>& availablePayProject() const { return availablePayProject_; }
  const std::shared_ptr<kit::Label>& addressValueLabel() const { return addressValueLabel_; }
  // The three tiles, by tag.
  const std::vector<std::shared_ptr<kit::View>>& tiles() const { return tiles_; }
  const TWLHelpSidePanel& helpPanel() const { return helpPanel_; }

  // The region row: pushes the region picker.
  void navigateToAddressSelect();
  // The region picker's choice: shown, and its bill types asked for.
  void didSelectCity(const Dictionary& city) override;
  // A bill tile.
  void navigateToPage(int tag);
  bool canNavigateToNextPage(const std::string& name) const;
  // The bill-type id of the first project of that name; "" when none.
  std::string getProjectId(const std::string& name) const;

  void rightMenuClicked() override { helpPanel_.toggle(); }
  void coverViewClicked() { helpPanel_.coverTapped(); }
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;

private:
  std::optional<Dictionary> cityInfo_;
  std::vector<Dictionary> availablePayProject_;
  std::shared_ptr<kit::Label> addressValueLabel_;
  std::vector<std::shared_ptr<kit::View>> tiles_;
  TWLHelpSidePanel helpPanel_;
};

}  // namespace tarnwel
