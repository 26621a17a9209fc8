/*
 * Drives the settings list from two parallel tables of titles and icons, and turns a tapped row's
 * position into a pushed screen, a call sheet, a mail draft or the share. Loading the view builds
 * the table first and then sends the client update request. A reply naming a newer version stores
 * its address, sets the flag from what is stored and reloads the table, which is how the version
 * row changes its text. The version screen later reads the same stored address.
 */
#include "tarnwel/settings/TWLSettingViewController.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/screen/TWLSettingUserInstructionsViewController.h"
#include "tarnwel/screen/TWLShareReturnScreen.h"
#include "tarnwel/service/RequestCatalogue.h"
#include "tarnwel/service/TWLConnectionTool.h"
#include "tarnwel/settings/TWLSettingAboutUsViewController.h"
#include "tarnwel/settings/TWLSettingVersionUpdateViewController.h"
#include "tarnwel/tools/TWLChatAppLink.h"
#include "tarnwel/tools/TWLClientUpdate.h"
#include "tarnwel/tools/TWLMenuTables.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

namespace {

const kit::Color kGreyBackground = kit::Color::rgb(240, 240, 240);
const kit::Color kRowText = kit::Color::rgb(85, 85, 85);
// The platform's grey.
const kit::Color kLine = kit::Color::white(0.5);

kit::Size screenSize() { return kit::UiContext::current().profile().size; }

// A band in the list's grey with a grey hairline along its bottom when asked.
std::shared_ptr<kit::View> band(double w, double h, bool line) {
  // The hairline lies inside the band's height: a band 28 high has it at 27.5.
  auto view = kit::View::make({0, 0, w, h});
  view->setBackgroundColor(kGreyBackground);
  if (line) {
    auto hairline = kit::View::make({0, h - 0.5, w, 0.5});
    hairline->setBackgroundColor(kLine);
    view->addSubview(hairline);
  }
  return view;
}

// Empty text gives no parts at all, while empty parts between or after separators are kept: "1,,2"
// gives "1", "" and "2", and "1," gives "1" and "".
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    // For the last part end is npos, so the count is far too large and substr cuts it to what is
    // left.
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// Only the first "%@" is replaced; a pattern without one comes back unchanged.
std::string format(const std::string& pattern, const std::string& value) {
  std::string out = pattern;
  if (auto at = out.find("%@"); at != std::string::npos) out.replace(at, 2, value);
  return out;
}

}  // namespace

TWLSettingViewController::TWLSettingViewController() {
  setModuleName("Setting");
  setTitleText("设置");
  // Read once, when the screen is made; a number stored later does not reach this instance.
  serviceTel_ = kit::Runtime::current().defaults().string(kTWLServicePhone);
  setSelectedBottomMenuIndex(kTWLBottomMenuSetting);
  // The two tables must keep the same shape, because cellForRow indexes both with one path.
  // didSelectRow, and the side texts in cellForRow, go by fixed section and row numbers, so moving
  // a row here means changing those as well.
  cellData_ = {{"用户须知"}, {"关于我们", "致电客服"}, {"意见反馈", "分享"}, {"版本信息"}};
  cellDataIcon_ = {{"setting_user_instructions"},
                   {"setting_about", "setting_phone"},
                   {"setting_feedback", "setting_share"},
                   {"setting_version"}};
}

void TWLSettingViewController::viewDidLoad() {
  TWLBottomMenuBaseViewController::viewDidLoad();
  const kit::Size screen = screenSize();
  const double w = screen.width, h = screen.height;
  view()->setBackgroundColor(kGreyBackground);
  if (backButton()) backButton()->setHidden(true);

  const double top = TWLCommon::navigationBarBottom();
  tableView_ = kit::TableView::make({0, top, w, h - 64 - 49.5}, kit::TableStyle::Grouped);
  // The screen owns the table, so the table is given weak references back to it; strong ones could
  // form a cycle.
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  tableView_->setSeparatorStyle(kit::SeparatorStyle::None);
  tableView_->setBackgroundColor(kit::Color::clear());
  tableView_->setTableHeaderView(band(w, 28, true));
  tableView_->setTableFooterView(band(w, 28, false));
  view()->addSubview(tableView_);

  showWaitView("请稍等");
  // Sent last, when the table already exists for the reply to reload.
  interface().clientUpdate();
}

void TWLSettingViewController::checkClientUpdate() {
  // The flag mirrors the stored address, so it must be refreshed after each write to that address
  // and before the table is reloaded.
  newVersionChecked_ = !kit::Runtime::current().defaults().string(kTWLUpdateUrl).empty();
}

void TWLSettingViewController::viewWillAppear(bool animated) {
  TWLBottomMenuBaseViewController::viewWillAppear(animated);
  // Pushed by the older home's settings icon, signed out, where every tab asks for a
  // login: the back button leads home.
  showBackButtonWhenPushed();
}

int TWLSettingViewController::numberOfSections(kit::TableView&) { return static_cast<int>(cellData_.size()); }

int TWLSettingViewController::numberOfRows(kit::TableView&, int section) {
  // A section out of range has no rows. cellForRow uses this count as well, to find the last row
  // of a section.
  return section >= 0 && section < static_cast<int>(cellData_.size()) ? static_cast<int>(cellData_[section].size()) : 0;
}

double TWLSettingViewController::heightForFooter(kit::TableView&, int section) {
  // Footers separate sections, so the last one gets none: with four sections, 0 to 2 have a footer
  // 20 high and section 3 has 0. viewForFooter applies the same test and must stay in step.
  return section + 1 < static_cast<int>(cellData_.size()) ? 20 : 0;
}

std::shared_ptr<kit::View> TWLSettingViewController::viewForFooter(kit::TableView& table, int section) {
  if (section + 1 >= static_cast<int>(cellData_.size())) return nullptr;
  // The band's bottom hairline doubles as the top border of the next section; the table's header
  // band does the same for the first.
  return band(table.frame().size.width, 20, true);
}

std::shared_ptr<kit::TableCell> TWLSettingViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
  // A new cell is made on each call, so nothing from an earlier row or an earlier version state
  // has to be cleared.
  auto cell = kit::TableCell::make(kit::CellStyle::Default, "CellIdentifier");
  cell->setSelectionStyle(kit::SelectionStyle::None);
  cell->setAccessoryKind(kit::AccessoryKind::DisclosureIndicator);
  auto content = cell->contentView();
  content->setBackgroundColor(kit::Color::clear());

  auto icon = kit::ImageView::make({0, 0, 59, 48}, cellDataIcon_[path.section][path.row]);
  icon->setContentMode(kit::ContentMode::Center);
  icon->setBackgroundColor(kit::Color::white());
  content->addSubview(icon);

  auto title = kit::Label::make({59, 0, 261, 48}, cellData_[path.section][path.row]);
  title->setBackgroundColor(kit::Color::white());
  title->setTextColor(kRowText);
  title->setFont(kit::Font::system(17));
  content->addSubview(title);

  // Side texts are children of the title label, so their frames count from its left edge. Each x
  // is 261 less the text's own width, which puts the right end on the title's right edge: 141 +
  // 120 = 261.
  auto side = [&](kit::Rect frame, std::string text) {
    auto label = kit::Label::make(frame, std::move(text));
    label->setBackgroundColor(kit::Color::clear());
    label->setTextColor(kRowText);
    label->setFont(kit::Font::named("ArialMT", 14));
    title->addSubview(label);
  };
  if (path.section == 3 && path.row == 0) {
    if (newVersionChecked_) {
      side({261 - 120, 0, 120, 48}, "检测到新版本");
    } else {
      side({261 - 95, 0, 95, 48}, "已是最新版本");
      // Only the arrow goes; a tap on the row still opens the version screen.
      cell->setAccessoryKind(kit::AccessoryKind::None);
    }
  } else if (path.section == 1 && path.row == 1) {
    side({261 - 130, 0, 130, 48}, "");
  }

  const bool lastOfSection = path.row + 1 == numberOfRows(table, path.section);
  // The content is 48 high and the hairline 0.5, which together make the 48.5 of heightForRow.
  // Between rows the line starts at 59, under the title; after a section's last row it runs the
  // full width and closes the block.
  auto line = kit::View::make(lastOfSection ? kit::Rect{0, 48, table.frame().size.width, 0.5} : kit::Rect{59, 48, 261, 0.5});
  line->setBackgroundColor(kLine);
  content->addSubview(line);
  return cell;
}

void TWLSettingViewController::didSelectRow(kit::TableView&, kit::IndexPath path) {
  auto stack = navigationStack();
  // Without a navigation stack no row reacts, not even those that push nothing.
  if (!stack) return;
  if (path.section == 0 && path.row == 0) {
    auto help = std::make_shared<TWLSettingUserInstructionsViewController>();
    help->setTitleValue("用户须知");
    help->setUrlKey("instructionsAll.info");
    stack->push(help, false);
  } else if (path.section == 1 && path.row == 0) {
    stack->push(std::make_shared<TWLSettingAboutUsViewController>(), false);
  } else if (path.section == 1 && path.row == 1) {
    showHotLine();
  } else if (path.section == 2 && path.row == 0) {
    showEmail();
  } else if (path.section == 2 && path.row == 1) {
    kit::Defaults& defaults = kit::Runtime::current().defaults();
    // Stored before the share opens, so that the value is already in place when it does.
    defaults.setString(kTWLShareKey, "Setting");
    defaults.synchronize();
    showShare();
  } else if (path.section == 3 && path.row == 0) {
    stack->push(std::make_shared<TWLSettingVersionUpdateViewController>(), false);
  }
}

void TWLSettingViewController::showHotLine() {
  // Split afresh each time the sheet is shown. With no number stored the list is empty and the
  // sheet offers only the cancel button.
  phonesArray_ = split(serviceTel_, ',');
  auto sheet = kit::ActionSheet::make("联系客服");
  for (const std::string& number : phonesArray_)
    sheet->addButton(number, kit::DialogButtonStyle::Default, [number] { TWLTool::sendCall(number); });
  sheet->addButton("取消", kit::DialogButtonStyle::Cancel);
  sheet->show();
}

void TWLSettingViewController::showEmail() {
  kit::MailComposer& composer = kit::DeviceServices::current().mailComposer();
  // Where the device cannot send mail, the tap does nothing and no message is shown.
  if (!composer.canSend()) return;
  kit::MailDraft draft;
  draft.subject = format("%@意见反馈", TWLTool::whiteLabelText(kTWLIPAppName));
  draft.to = {TWLTool::whiteLabelText(kTWLEmail)};
  // The composer dismisses itself however it finishes.
  composer.present(std::move(draft), [](kit::MailResult) {});
}

void TWLSettingViewController::showShare() { twlShowWelcomeShare(); }

void TWLSettingViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  // Replies to other requests and refused ones change nothing here, so the row keeps its present
  // text.
  if (purpose != "ClientUpdate2" || !respOK()) return;
  auto update = parseClientUpdate(reply);
  // An unreadable reply, or a version that is not newer than this client's, leaves the stored
  // address as it was.
  if (!update || !isNewerVersion(update->version, kTWLClientVersion)) return;
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  defaults.setString(kTWLUpdateUrl, update->updateUrl);
  defaults.synchronize();
  // Order matters: the address is stored, then the flag is set from it, then the reload makes
  // cellForRow read the flag. An empty address in the reply leaves the flag false.
  checkClientUpdate();
  if (tableView_) tableView_->reloadData();
}

}  // namespace tarnwel
