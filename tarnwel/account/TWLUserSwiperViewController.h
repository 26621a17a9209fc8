#pragma once
// "我的支付设备": the card-reader terminals bound to the signed-in user's account, one
// card per terminal with its number and the kind of device the number tells. It only
// shows them: nothing is chosen, bound or removed here.
#include "kit/ui/TableView.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/service/Fields.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwel {

class TWLUserSwiperViewController final : public TWLBaseViewController,
                                          public kit::TableDataSource,
                                          public kit::TableDelegate {
public:
  static constexpr double kRowHeight = 80;
  // The plain table's standard section header height, which each terminal's clear
  // header takes, so the terminals stand apart as cards.
  static constexpr double kHeaderHeight = 22;

  TWLUserSwiperViewController();

  // The kind of device a terminal number tells by its 5th and 6th characters; "" for
  // a number of fewer than 6 characters.
  static std::string swiper(std::string_view terminalId);

  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  // One row of the reply per bound terminal, in reply order.
  const std::vector<Dictionary>& swiperArray() const { return swiperArray_; }

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int numberOfSections(kit::TableView&) override { return static_cast<int>(swiperArray_.size()); }
  int numberOfRows(kit::TableView&, int) override { return 1; }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  // The rows only show the reader's facts: selecting one opens nothing.
  bool canSelectRow(kit::TableView&, kit::IndexPath) override { return false; }
  double heightForRow(kit::TableView&, kit::IndexPath) override { return kRowHeight; }
  double heightForHeader(kit::TableView&, int) override { return kHeaderHeight; }
  std::shared_ptr<kit::View> viewForHeader(kit::TableView&, int section) override;

protected:
  void viewDidLoad() override;

private:
  // Gives the table an empty footer, so no separator lines show under the last row.
  static void setExtraCellLineHidden(kit::TableView& table);

  std::shared_ptr<kit::TableView> tableView_;
  std::vector<Dictionary> swiperArray_;
};

}  // namespace tarnwel
