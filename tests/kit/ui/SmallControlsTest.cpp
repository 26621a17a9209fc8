/*
 * Exercises the small controls one by one: switch, label, segmented control, page control,
 * progress bar, text view and search bar. Most tests follow one pattern: place the control in the
 * window, count or log its callbacks, then act once by touch or typing and once from code. User
 * actions are reported and changes from code are not. Values out of range are brought back to the
 * nearest valid one.
 */
#include "UiFixture.h"

#include "kit/ui/Ui.h"

namespace kit::testing {
namespace {

class SmallControlsTest : public UiTest {};

TEST_F(SmallControlsTest, SwitchFlipsOnTapOnly) {
  auto s = Switch::make({10, 10, 0, 0});
  content->addSubview(s);
  int changes = 0;
  s->onChange = [&](Switch&) { ++changes; };
  s->setOn(true);
  EXPECT_EQ(changes, 0);
  window->tap(*s);
  EXPECT_FALSE(s->isOn());
  EXPECT_EQ(changes, 1);
  // The switch was made with no size and still has its own fixed one.
  EXPECT_EQ(s->frame().size, (Size{51, 31}));
}

// A one-line text wider than its label is shown smaller: down to three quarters of the
// font by default, down to the label's minimum font size when it has one.
TEST_F(SmallControlsTest, LabelShrinksALongLineDownToItsLeast) {
  auto label = Label::make({0, 0, 40, 40}, "1234567890");
  label->setFont(Font::named("ArialMT", 32));
  const double wanted = 40 / label->sizeThatFits({}).width;
  // The text must need more shrinking than the default floor allows, or the next two checks would
  // prove nothing.
  ASSERT_LT(wanted, 0.75);
  EXPECT_DOUBLE_EQ(label->shown().scale, 0.75);
  EXPECT_TRUE(label->shown().cut);
  label->setMinimumFontSize(10);
  // The floor is now 10 / 32 = 0.3125 of the font, and the label shrinks no further than the text
  // needs.
  EXPECT_NEAR(label->shown().scale, std::max(wanted, 10.0 / 32), 1e-9);
  label->setMinimumFontSize(40);  // never larger than the font itself
  // 40 / 32 would be 1.25, which would enlarge the text, so the scale stops at 1.
  EXPECT_DOUBLE_EQ(label->shown().scale, 1);
}

TEST_F(SmallControlsTest, SegmentedControlSelectsTheTappedSegment) {
  auto seg = SegmentedControl::make({"全部", "收入", "支出"}, {0, 100, 300, 30});
  content->addSubview(seg);
  std::vector<int> seen;
  seg->onChange = [&](SegmentedControl& c) { seen.push_back(c.selectedIndex()); };
  EXPECT_EQ(seg->selectedIndex(), -1);
  window->tap({250, 110});
  window->tap({250, 110});  // already selected: nothing
  seg->setSegmentEnabled(0, false);
  window->tap({10, 110});
  window->tap({150, 110});
  // Each segment is 100 wide, so x 250 falls in segment 2 and x 150 in segment 1. The repeated tap
  // and the one on the disabled segment add nothing.
  EXPECT_EQ(seen, (std::vector<int>{2, 1}));
  seg->setSelectedIndex(0);
  EXPECT_EQ(seen.size(), 2u);
  seg->insertSegment("转账", 0);
  // The selection stays with its segment, not its number: a segment inserted in front moves it
  // from 0 to 1.
  EXPECT_EQ(seg->selectedIndex(), 1);
  EXPECT_EQ(seg->titleAt(0), "转账");
}

// Widths by content: each segment as wide as its share of what they show (a picture's
// width, else its title's), and a tap lands in the segment drawn there.
TEST_F(SmallControlsTest, SegmentedControlApportionsWidthsByContent) {
  auto seg = SegmentedControl::make({"AB", "ABCD"}, {0, 100, 300, 30});
  content->addSubview(seg);
  EXPECT_EQ(seg->segmentFrame(1), (Rect{150, 0, 150, 30}));
  seg->setImage(Image::solid({20, 10}, Color::white()), 0);
  seg->setImage(Image::solid({80, 10}, Color::white()), 1);
  ASSERT_TRUE(seg->imageAt(1));
  EXPECT_EQ(seg->titleAt(1), "ABCD");  // still its name
  seg->setApportionsSegmentWidthsByContent(true);
  // The pictures are 20 and 80 wide, so the first segment gets 20 / 100 of 300, which is 60.
  EXPECT_EQ(seg->segmentFrame(0), (Rect{0, 0, 60, 30}));
  EXPECT_EQ(seg->segmentFrame(1), (Rect{60, 0, 240, 30}));
  // With equal halves x 70 would belong to the first segment, so this tap shows that touches
  // follow the new widths.
  window->tap({70, 110});
  EXPECT_EQ(seg->selectedIndex(), 1);
  window->tap({50, 110});
  EXPECT_EQ(seg->selectedIndex(), 0);
}

TEST_F(SmallControlsTest, PageControlKeepsItsPageInRange) {
  auto dots = PageControl::make({0, 0, 100, 37});
  content->addSubview(dots);
  dots->setNumberOfPages(3);
  dots->setCurrentPage(7);
  // Three pages are numbered 0 to 2, so 7 becomes 2.
  EXPECT_EQ(dots->currentPage(), 2);
  int changes = 0;
  dots->onChange = [&](PageControl&) { ++changes; };
  window->tap({90, 10});  // right half at the last page: nothing
  window->tap({10, 10});
  EXPECT_EQ(dots->currentPage(), 1);
  EXPECT_EQ(changes, 1);
  dots->setNumberOfPages(1);
  // Page 1 is gone once a single page is left, so the current page falls back to 0.
  EXPECT_EQ(dots->currentPage(), 0);
  dots->setHidesForSinglePage(true);
  EXPECT_FALSE(dots->showsDots());

  // Deferred: a tap moves the page, the dots keep the old one until told.
  dots->setNumberOfPages(3);
  dots->setCurrentPage(0);
  dots->setDefersCurrentPageDisplay(true);
  window->tap({90, 10});
  EXPECT_EQ(dots->currentPage(), 1);
  EXPECT_EQ(dots->displayedPage(), 0);
  dots->updateCurrentPageDisplay();
  EXPECT_EQ(dots->displayedPage(), 1);
  dots->setCurrentPage(2);  // from code: shown at once
  EXPECT_EQ(dots->displayedPage(), 2);

  auto bar = ProgressView::make({0, 0, 100, 10});
  bar->setProgress(1.5);
  EXPECT_EQ(bar->progress(), 1);
  bar->setProgress(-1);
  EXPECT_EQ(bar->progress(), 0);

  // A gradient runs evenly through its colours across the bar; one colour is no gradient.
  EXPECT_EQ(bar->progressColorAt(0.3), bar->progressTintColor());
  // A single colour is dropped, leaving the gradient empty.
  bar->setProgressGradient({Color::rgb(255, 176, 39)});
  EXPECT_TRUE(bar->progressGradient().empty());
  bar->setProgressGradient({Color::rgb(255, 176, 39), Color::rgb(248, 144, 41), Color::rgb(231, 64, 44)});
  struct Case {
    double at;
    Color color;
  };
  // Three colours sit at 0, 0.5 and 1. At 0.75 the colour is halfway between the last two, for red
  // (248 + 231) / 2 = 239.5, and a position past 1 takes the last colour.
  for (const Case& c : {Case{0, Color::rgb(255, 176, 39)}, Case{0.5, Color::rgb(248, 144, 41)},
                        Case{1, Color::rgb(231, 64, 44)}, Case{2, Color::rgb(231, 64, 44)},
                        Case{0.75, Color{239.5 / 255, 104.0 / 255, 42.5 / 255, 1}}}) {
    const Color got = bar->progressColorAt(c.at);
    EXPECT_NEAR(got.red, c.color.red, 1e-9) << c.at;
    EXPECT_NEAR(got.green, c.color.green, 1e-9) << c.at;
    EXPECT_NEAR(got.blue, c.color.blue, 1e-9) << c.at;
  }
}

TEST_F(SmallControlsTest, TextViewShowsItsPlaceholderAndAsksBeforeChanges) {
  auto tv = TextView::make({0, 100, 300, 100});
  content->addSubview(tv);
  tv->setPlaceholder("请输入备注");
  EXPECT_TRUE(tv->isPlaceholderShown());
  struct OnlyShort : TextViewDelegate {
    // Works out the length after the change, current less replaced plus inserted, and allows up to
    // 4 UTF-16 units.
    bool textViewShouldChange(TextView& v, TextRange r, const std::string& s) override {
      return utf16Length(v.text()) - r.length + utf16Length(s) <= 4;
    }
  };
  auto d = std::make_shared<OnlyShort>();
  tv->setDelegate(d);
  int changes = 0;
  tv->onChange = [&](TextView&) { ++changes; };
  window->tap(*tv);
  EXPECT_TRUE(tv->isEditing());
  tv->type("第一行\n第二行");
  // Typing asks for one character at a time: three characters and the line break make 4, and each
  // later one would make 5 and is refused. Asked as a whole, the text would be 7 long and nothing
  // would get in.
  EXPECT_EQ(tv->text(), "第一行\n");
  EXPECT_EQ(changes, 4);
  EXPECT_FALSE(tv->isPlaceholderShown());
  tv->setText("");
  // Setting the text from code leaves the count alone but still brings the placeholder back.
  EXPECT_EQ(changes, 4);
  EXPECT_TRUE(tv->isPlaceholderShown());
}

TEST_F(SmallControlsTest, SearchBarPassesTheFieldOnToItsDelegate) {
  struct Recorder : SearchBarDelegate {
    std::vector<std::string> log;
    void searchBarTextDidChange(SearchBar&, const std::string& t) override { log.push_back("change " + t); }
    void searchBarSearchButtonClicked(SearchBar& b) override { log.push_back("search " + b.text()); }
    void searchBarCancelButtonClicked(SearchBar&) override { log.push_back("cancel"); }
  };
  auto bar = SearchBar::make({0, 64, 320, 44});
  content->addSubview(bar);
  auto rec = std::make_shared<Recorder>();
  bar->setDelegate(rec);
  bar->setShowsCancelButton(true);
  runtime.drain();
  bar->textField()->type("平安");
  bar->textField()->pressReturn();
  window->tap(*bar->cancelButton());
  bar->setText("code");
  // Two typed characters give two changes, each with the whole text so far. The text set from code
  // afterwards leaves no entry.
  EXPECT_EQ(rec->log, (std::vector<std::string>{"change 平", "change 平安", "search 平安", "cancel"}));
  EXPECT_EQ(bar->text(), "code");
  // The tint colours the cancel button's title.
  EXPECT_EQ(bar->cancelButton()->currentTitleColor(), Color::rgb(0, 122, 255));
  bar->setTintColor(Color::rgb(0, 0, 255));
  EXPECT_EQ(bar->tintColor(), Color::rgb(0, 0, 255));
  EXPECT_EQ(bar->cancelButton()->currentTitleColor(), Color::rgb(0, 0, 255));
}

}  // namespace
}  // namespace kit::testing
