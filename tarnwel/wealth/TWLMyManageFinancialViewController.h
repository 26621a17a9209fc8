#pragma once
// My wealth: the total assets with the number of products held and four sums that
// count up as they arrive, and a menu to the fund records, the investment records, the
// repayment plan, the wealth card (when the service knows one) and the follow-us
// screen. The card list is read defensively: a reply that holds no card record shows
// no card row.
#include "kit/ui/NumberAnimation.h"
#include "kit/ui/TableView.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/service/Fields.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Label;
}  // namespace kit

namespace tarnwel {

// The wealth card of a "GetFinancingCardList" reply's data: the last record of the
// lists nested three deep; nothing for an empty text or when no such record (with its
// last digits) is there.
struct TWLWealthCard {
  std::string status;
  std::string statusDesc;
  std::string bankId;
  std::string cardLastNumber;
  std::string cardNo;
};
std::optional<TWLWealthCard> twlWealthCard(const std::string& data);
// Asks for the user's wealth card ("GetFinancingCardList", bind type "L", trade code
// "400001", statuses "1,2"); false when the request did not go out.
bool twlAskWealthCard(TWLInterface& interface);

class TWLMyManageFinancialViewController final : public TWLBaseViewController,
                                                 public kit::TableDataSource,
                                                 public kit::TableDelegate {
public:
  TWLMyManageFinancialViewController();
  kit::StatusBarStyle preferredStatusBarStyle() const override { return kit::StatusBarStyle::Default; }

  const std::optional<TWLWealthCard>& card() const { return card_; }
  const std::shared_ptr<kit::Label>& totalLabel() const { return labels_[0]; }
  // The principal, accumulated income, principal due and income due.
  std::shared_ptr<kit::Label> sumLabel(int index) const { return labels_[static_cast<size_t>(index) + 1]; }
  const std::shared_ptr<kit::Label>& numOfProductsLabel() const { return productsLabel_; }
  const std::shared_ptr<kit::Label>& bankCardTipsLabel() const { return tipsLabel_; }
  const std::shared_ptr<kit::TableView>& menu() const { return table_; }
  // Opens what the menu row shows.
  void openRow(int section, int row);

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  int numberOfSections(kit::TableView&) override;
  int numberOfRows(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;
  double heightForHeader(kit::TableView&, int section) override;
  double heightForFooter(kit::TableView&, int section) override;
  std::shared_ptr<kit::View> viewForHeader(kit::TableView&, int section) override;

protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

private:
  bool hasCardRow() const;
  // A card whose bank name or last digits is a single blank takes the follow-us row's place.
  bool hasFollowUsRow() const;

  std::optional<TWLWealthCard> card_;
  std::shared_ptr<kit::Label> labels_[5];
  std::shared_ptr<kit::Label> productsLabel_;
  std::shared_ptr<kit::Label> tipsLabel_;
  std::shared_ptr<kit::TableView> table_;
  // One count-up per figure: the total and the four sums.
  kit::NumberAnimation counters_[5];
};

// The wealth brand's chat-app account with its QR code, which a long press saves.
class TWLFinancialWeiXinViewController final : public TWLBaseViewController {
public:
  TWLFinancialWeiXinViewController() {
    setModuleName("FinancialManagement");
    setTitleText("关注微信");
  }
  kit::StatusBarStyle preferredStatusBarStyle() const override { return kit::StatusBarStyle::Default; }
  const std::shared_ptr<kit::ImageView>& weixinQRCodeImageView() const { return qrCode_; }
  void saveQRCodeImage();

protected:
  void viewDidLoad() override;

private:
  std::shared_ptr<kit::ImageView> qrCode_;
};

}  // namespace tarnwel
