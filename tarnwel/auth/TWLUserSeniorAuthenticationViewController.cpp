/*
 * Shows the upgrade entry and, behind its link, the rules page. The entry screen builds its table
 * once on loading, then asks for the number of authenticated cards on every appearance. The answer
 * comes back through twlNetworkResponse and is written straight into one label that the screen
 * owns and the row displays, so the table is not reloaded for it. Tapping the row or the link
 * moves on through the navigation stack, and neither waits for the count.
 */
#include "tarnwel/auth/TWLUserSeniorAuthenticationViewController.h"

#include "kit/core/Json.h"
#include "kit/core/JsonValue.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/WebView.h"
#include "tarnwel/auth/TWLAuthenticationSupport.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/tools/TWLTool.h"

#include <optional>

namespace tarnwel {

namespace {

constexpr const char* kAdvancedVipList = "GetAdvancedVipList";
constexpr kit::Color kLinkPurple = kit::Color::rgb(144, 100, 207);

std::shared_ptr<kit::View> seniorGreyView() {
  auto band = kit::View::make();
  band->setBackgroundColor(auth::kBackgroundGrey);
  return band;
}

}  // namespace

TWLUserSeniorAuthenticationViewController::TWLUserSeniorAuthenticationViewController() {
  setTitleText("我要升级");
  setModuleName("VIPApply");
  // The count of authenticated cards only fills in the row's words: the row opens the
  // credit-card list while the count is still on its way.
  setWaitViewPassesTouches(true);
}

// Builds the table first, then the label and the link that live inside it, and reloads last.
void TWLUserSeniorAuthenticationViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(auth::kBackgroundGrey);
  const double w = screenWidth();
  const double h = kit::UiContext::current().profile().size.height;
  // Without a top bar the table starts at 64, and its height shrinks by the same amount so that it
  // still ends at the bottom of the screen.
  const double top = topBarView() ? topBarView()->frame().size.height : 64;
  authenticationTableView_ = kit::TableView::make({0, top, w, h - top});
  authenticationTableView_->setBackgroundColor(auth::kBackgroundGrey);
  authenticationTableView_->setSeparatorStyle(kit::SeparatorStyle::None);
  authenticationTableView_->setDataSource(weakAs<kit::TableDataSource>());
  authenticationTableView_->setDelegate(weakAs<kit::TableDelegate>());
  view()->addSubview(authenticationTableView_);

  // Right-aligned, ending 28 points before the screen's edge to leave room for the cell's
  // disclosure indicator: on a 320 wide screen it spans 172 to 292.
  flagLable_ = kit::Label::make({w - 28 - 120, 0, 120, 44});
  flagLable_->setTextAlignment(kit::TextAlignment::Right);
  flagLable_->setTextColor(kit::Color::white(0.5));
  flagLable_->setFont(kit::Font::system(13));

  tableViewList_ = {"信用卡认证"};
  // The link sits below the sections: (cell height - 5 + spacing) x (sections + 1).
  const double spacing = tableViewList_.size() == 1 ? 0 : 7.5;
  // With the single section this is (44 - 5 + 0) x 2 = 78, a little below the row, which ends at
  // 27 (header) + 44 = 71. The link is a subview of the table, so it is placed in the table's own
  // coordinates and scrolls along with it.
  const double linkY = (44 - 5 + spacing) * static_cast<double>(tableViewList_.size() + 1);
  rulesLink_ = kit::Label::make({14, linkY, 210, 24}, "了解《信用卡认证及升级规则》");
  rulesLink_->setFont(kit::Font::boldSystem(15));
  rulesLink_->setTextColor(kLinkPurple);
  rulesLink_->setTag(kRulesLinkTag);
  // Labels commonly ignore touches by default; the tap recognizer added next depends on this.
  rulesLink_->setUserInteractionEnabled(true);
  rulesLink_->addGestureRecognizer(
      tagTapGesture(weakAs<TWLUserSeniorAuthenticationViewController>(),
                    &TWLUserSeniorAuthenticationViewController::navigateToUserMenu));
  auto underline = kit::View::make({0, 24 - 5, 205, 1});
  underline->setBackgroundColor(kLinkPurple);
  rulesLink_->addSubview(underline);
  authenticationTableView_->addSubview(rulesLink_);
  // Comes after the list and flagLable_ are filled, since numberOfSections and cellForRow read
  // them.
  authenticationTableView_->reloadData();
}

// Asking here and not in viewDidLoad refreshes the count when the user comes back from the card
// list. The wait view put up here is taken down by twlNetworkResponse.
void TWLUserSeniorAuthenticationViewController::viewWillAppear(bool animated) {
  TWLBaseViewController::viewWillAppear(animated);
  showWaitView();
  interface().getAdvancedVipList("1", "01");
}

// Makes a new cell on each call. `at` throws if the section lies outside tableViewList_, which
// numberOfSections keeps in step with the list.
std::shared_ptr<kit::TableCell> TWLUserSeniorAuthenticationViewController::cellForRow(kit::TableView&,
                                                                                      kit::IndexPath path) {
  const double w = screenWidth();
  auto cell = kit::TableCell::make(kit::CellStyle::Default, "AuthenticationCellIdentity");
  cell->setBackgroundColor(kit::Color::white());
  cell->setSelectionStyle(kit::SelectionStyle::None);
  cell->setAccessoryKind(kit::AccessoryKind::DisclosureIndicator);
  cell->addSubview(account::makeLine({0, 0, w, 0.5}));
  cell->addSubview(account::makeLine({0, 43.5, w, 0.5}));
  cell->textLabel()->setText(tableViewList_.at(static_cast<size_t>(path.section)));
  cell->textLabel()->setFont(kit::Font::named("ArialMT", 15));
  cell->textLabel()->setTextColor(auth::kTextDarkGrey);
  // The label belongs to the screen, not to the cell: a text set before the cell was made is kept,
  // and a later reply changes the visible row directly.
  if (path.section == 0) cell->addSubview(flagLable_);
  return cell;
}

std::shared_ptr<kit::View> TWLUserSeniorAuthenticationViewController::viewForHeader(kit::TableView&, int) {
  return seniorGreyView();
}

std::shared_ptr<kit::View> TWLUserSeniorAuthenticationViewController::viewForFooter(kit::TableView&, int) {
  return seniorGreyView();
}

void TWLUserSeniorAuthenticationViewController::didSelectRow(kit::TableView&, kit::IndexPath path) {
  auto stack = navigationStack();
  if (path.section != 0 || !stack) return;
  TWLScreenRegistry::current().open(*stack, true, kTWLScreenCreditCardAuthentication);
}

// Does nothing for a tag other than the link's, or when the screen is on no navigation stack.
void TWLUserSeniorAuthenticationViewController::navigateToUserMenu(int tag) {
  auto stack = navigationStack();
  if (tag != kRulesLinkTag || !stack) return;
  stack->push(std::make_shared<TWLUserSeniorAuthenticationCardUpgradingRulesViewController>(), true);
}

// Replies to other requests return before the wait view is touched. For the count, the wait view
// goes away first, so that it is gone on the failure path as well.
void TWLUserSeniorAuthenticationViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                   const std::string& purpose) {
  if (purpose != kAdvancedVipList) return;
  hideWaitView();
  // The count is not known (a refusal, no reply, or a reply without a count): the row
  // keeps what it showed (nothing, the first time), never "未认证" for a user who may
  // hold approved cards, and the person is told.
  std::optional<std::string> count;
  // The count is taken only from an accepted reply whose `data` parses as JSON and has "allcount";
  // otherwise it stays unset. An empty text is treated below like a missing one.
  if (respCode() == "0000")
    if (auto data = kit::parseJson(reply.value("data")); data && data->contains("allcount"))
      count = kit::jsonvalue::anyText(kit::jsonvalue::field(*data, "allcount"));
  if (!count || count->empty()) {
    // The service's own words are used only for a refusal that carries some; an accepted reply
    // without a usable count gets the fixed text.
    showToast(respCode() != "0000" && !respDesc().empty() ? respDesc() : std::string(kCountNotAnsweredText));
    return;
  }
  // "0" has its own wording; a count of "3" gives "已认证3张卡".
  flagLable_->setText(*count == "0" ? std::string("未认证") : "已认证" + *count + "张卡");
}

TWLUserSeniorAuthenticationCardUpgradingRulesViewController::TWLUserSeniorAuthenticationCardUpgradingRulesViewController() {
  setTitleText("信用卡认证及升级规则");
  setModuleName("VIPApply");
}

void TWLUserSeniorAuthenticationCardUpgradingRulesViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(auth::kBackgroundGrey);
  const double w = screenWidth();
  const double h = kit::UiContext::current().profile().size.height;
  const double top = topBarView() ? topBarView()->frame().size.height : 64;
  webView_ = kit::WebView::make({0, top, w, h - top});
  // When no address is found nothing is loaded, but the empty web view is still added below.
  if (std::optional<std::string> address = TWLTool::fetchUserInstruction("senioragreement.info"))
    webView_->loadRequest(kit::UrlRequest{.url = *address});
  view()->addSubview(webView_);
}

}  // namespace tarnwel
