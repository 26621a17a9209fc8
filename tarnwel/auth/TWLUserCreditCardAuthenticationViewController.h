#pragma once
// The credit-card authentication list ("信用卡认证"): the cards the user put forward,
// each with its review and membership-fee state, asked again ("GetAdvancedVipList",
// "GetPowerMessage") every time the screen comes into view. The add button opens the
// add-card screen when the service allows an upgrade, else the refusal overlay; a card
// opens the screen of its state (status details, fee, renewal); a card waiting for its
// fee or due for renewal can be deleted. The top bar's right icon slides in the
// service's notice ("senior.info"). A tap on add before the flag is known asks for the
// flag and, once it answers, goes on as the flag decides.
//
// A deletion removes the card by the id sent, never by a remembered row: a list reply
// that arrives meanwhile may have reordered the rows. A deletion (here or on a card's
// status details) is a write of the list kept as not known until its reply is read or
// the list no longer shows the card (TWLKeptWrites, kCardList); while one is not known
// the next deletion of another card looks the list up first.
#include "kit/ui/TableView.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/service/Fields.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
class View;
}  // namespace kit

namespace tarnwel {

class TWLHelpSidePanel;

class TWLUserCreditCardAuthenticationViewController final : public TWLBaseViewController,
                                                            public kit::TableDataSource,
                                                            public kit::TableDelegate {
public:
  // One card record of "GetAdvancedVipList", all values text.
  using Card = Dictionary;
  // The kept writes' list.
  static constexpr const char* kCardList = "authCards";
  // The cards of a "GetAdvancedVipList" reply's data; nothing when it is not one.
  static std::optional<std::vector<Card>> cardsOf(const std::string& data);
  // Whether cards listed show a kept deletion done: none has its id.
  static bool listShows(const std::vector<Card>& cards, const TWLKeptWrite& kept);

  TWLUserCreditCardAuthenticationViewController();
  ~TWLUserCreditCardAuthenticationViewController() override;

  const std::vector<Card>& tableViewList() const { return tableViewList_; }
  const std::optional<std::string>& flag() const { return flag_; }
  const std::string& unableUpgradeMessage() const { return unableUpgradeMessage_; }
  const std::string& addflag() const { return addflag_; }
  // The id of the card whose deletion is being confirmed or sent.
  const std::string& willBeDeletedId() const { return willBeDeletedId_; }

  const std::shared_ptr<kit::TableView>& creditCardTableView() const { return creditCardTableView_; }
  const std::shared_ptr<kit::Button>& addCardButton() const { return addCardButton_; }
  const std::shared_ptr<kit::ImageView>& welcomeImageView() const { return welcomeImageView_; }
  const std::shared_ptr<kit::View>& messageView() const { return messageView_; }
  const std::shared_ptr<kit::Label>& powerMessageLabel() const { return powerMessageLabel_; }
  TWLHelpSidePanel& helpPanel() { return *helpPanel_; }

  // Whether a card of the record may be deleted: waiting for its fee, or due for renewal.
  static bool canDelete(const Card& card);

  void addCardClicked();
  void showPowerMessage();
  void removePowerMessage();
  void showDeleteCardView(int section);
  void deleteCreditCard();
  void showWelcome(bool show);
  void getPowerMessage();
  // Asks for the upgrade flag and the cards, as each time the screen comes into view;
  // false when the cards' request did not go out.
  bool fetchCards();
  // A deletion of one of these cards lost its reply (on the screen this one replaced):
  // the cards this screen asks for as it appears are the service's word, and the person
  // is told once they answer.
  void cardDeletionInDoubt() { deletion_.awaitList(); }
  void rightMenuClicked() override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int numberOfSections(kit::TableView&) override { return static_cast<int>(tableViewList_.size()); }
  int numberOfRows(kit::TableView&, int) override { return 1; }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView& table, kit::IndexPath path) override;
  bool canEditRow(kit::TableView&, kit::IndexPath) override { return true; }
  kit::EditingStyle editingStyleForRow(kit::TableView&, kit::IndexPath path) override;
  void commitEditing(kit::TableView&, kit::EditingStyle style, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return 60; }
  double heightForHeader(kit::TableView&, int section) override { return section == 0 ? 35 : 0; }
  double heightForFooter(kit::TableView&, int) override { return 7.5; }
  std::shared_ptr<kit::View> viewForHeader(kit::TableView&, int section) override;
  std::shared_ptr<kit::View> viewForFooter(kit::TableView&, int section) override;
  void didSelectRow(kit::TableView& table, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

private:
  std::vector<Card> tableViewList_;
  std::optional<std::string> flag_;
  std::string unableUpgradeMessage_;
  std::string addflag_;
  std::string willBeDeletedId_;
  // The add button was tapped while the upgrade flag was unknown: the next answer to
  // "GetPowerMessage" carries the tap on.
  bool addAwaitingFlag_ = false;
  std::shared_ptr<kit::TableView> creditCardTableView_;
  std::shared_ptr<kit::Button> addCardButton_;
  std::shared_ptr<kit::ImageView> welcomeImageView_;
  std::shared_ptr<kit::Label> flagCardLable_;
  std::shared_ptr<kit::View> powerCoverView_;
  std::shared_ptr<kit::View> messageView_;
  std::shared_ptr<kit::Label> powerMessageLabel_;
  std::unique_ptr<TWLHelpSidePanel> helpPanel_;
  // A deletion whose reply was lost, told once the cards answer.
  TWLDeletionInDoubt deletion_{TWLDeletionInDoubt::kCards};
};

}  // namespace tarnwel
