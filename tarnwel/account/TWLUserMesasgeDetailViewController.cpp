/*
 * Builds a scrolling page for one notice: a head block of fixed height with the title, date and a
 * rule, and below it the text at whatever height it needs. The layout is made once, in
 * viewDidLoad, from cellData_ and linespace_, so both must be set before the view loads; setting
 * them later redraws nothing. The date comes from noticeDateText, which the list screen also uses,
 * so both show it alike.
 */
#include "tarnwel/account/TWLUserMesasgeDetailViewController.h"

#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "tarnwel/account/TWLUserMesasgeViewController.h"
#include "tarnwel/account/TWLUserSideSupport.h"
#include "tarnwel/common/TWLCommon.h"

namespace tarnwel {

using namespace userside;

TWLUserMesasgeDetailViewController::TWLUserMesasgeDetailViewController() {
  setModuleName("Registration");
  setTitleText("消息");
}

void TWLUserMesasgeDetailViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = mainScreenSize();
  const double width = screen.width;
  view()->setBackgroundColor(kit::Color::white());

  auto head = kit::View::make({0, 0, width, 58});
  head->setBackgroundColor(kit::Color::clear());

  // A key the notice lacks gives an empty string, so an incomplete notice still lays out.
  auto text = [this](const char* key) {
    auto it = cellData_.find(key);
    return it == cellData_.end() ? std::string() : it->second;
  };
  auto titleLabel = kit::Label::make({15, 5, width - 30, 25}, text("title"));
  titleLabel->setBackgroundColor(kit::Color::clear());
  titleLabel->setFont(kit::Font::named("ArialMT", 16));
  head->addSubview(titleLabel);

  // Right-aligned directly under the title.
  auto dateLabel = kit::Label::make({}, noticeDateText(cellData_));
  dateLabel->setBackgroundColor(kit::Color::clear());
  dateLabel->setTextColor(kit::Color::rgb(85, 85, 85));
  dateLabel->setFont(kit::Font::named("ArialMT", 14));
  dateLabel->sizeToFit();
  const kit::Rect title = titleLabel->frame();
  const kit::Size date = dateLabel->frame().size;
  // The title ends at y = 30, so a date 16 high is centred at 38 and ends at 46, just above the
  // rule at 48.
  dateLabel->setCenter({width - date.width / 2 - 15, title.midY() + title.height() / 2 + date.height / 2});
  head->addSubview(dateLabel);

  auto line = kit::View::make({15, head->frame().height() - 10, head->frame().width() - 30, 1});
  line->setBackgroundColor(grey());
  head->addSubview(line);

  auto contentLabel = kit::Label::make({15, head->frame().maxY(), width - 30, 0});
  contentLabel->setBackgroundColor(kit::Color::clear());
  contentLabel->setTextColor(kit::Color::black());
  contentLabel->setFont(kit::Font::named("ArialMT", 14));
  kit::AttributedText body;
  body.append(text("noticeContent"));
  body.lineSpacing = linespace_;
  contentLabel->setAttributedText(std::move(body));
  contentLabel->setNumberOfLines(0);
  // Measured only after the text, font and unlimited line count are set, and at the label's own
  // width, so the height fits the wrapped text.
  contentLabel->setFrame({15, head->frame().maxY(), width - 30, contentLabel->sizeThatFits({width - 30, 0}).height});

  scrollView_ = kit::ScrollView::make({0, TWLCommon::navigationBarBottom(), width, screen.height - 64});
  // The 58 is the height of head, which scrolls together with the text.
  scrollView_->setContentSize({view()->frame().width(), contentLabel->frame().height() + 58});
  scrollView_->addSubview(head);
  scrollView_->addSubview(contentLabel);
  view()->addSubview(scrollView_);
}

}  // namespace tarnwel
