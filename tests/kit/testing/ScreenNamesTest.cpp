// Each control is named by what a person sees on it or under it, or by what the screen
// reader calls it; never by a picture file's name, a tag, a class, a frame, a badge's
// count, words covered by something in front, the screen's title or a neighbour's
// caption. Each case is a small screen built for the purpose.
#include "../ui/UiFixture.h"

#include "kit/testing/ScreenDump.h"
#include "kit/ui/Ui.h"

#include <functional>

namespace kit::testing {
namespace {

// The picture has no words and no screen reader's name, so a case adds whatever should name it.
// The tap handler does nothing; it is there to make the view count as something to act on. The
// view is returned so the caller can still label it or put a badge on it.
std::shared_ptr<View> tapArea(View& in, Rect frame) {
  auto v = ImageView::make(frame, "photo_without_artwork");
  v->setUserInteractionEnabled(true);
  v->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
  in.addSubview(v);
  return v;
}

// The whole list is compared, so an extra control, a missing one or a change of order fails the
// case as surely as a wrong name.
struct NameCase {
  const char* what;
  std::function<void(View&)> build;
  std::vector<std::string> names;  // "kind name", in list order
};

class ScreenNamesTest : public UiTest {};

TEST_F(ScreenNamesTest, NamesWhatAPersonSeesOrTheScreenReaderSays) {
  const std::vector<NameCase> cases = {
      {"a picture button without words or a reader's name goes by its kind, not its file or tag",
       [](View& v) {
         auto b = Button::make({10, 100, 60, 60});
         // The file name and the tag are bait. With neither allowed as a name, the kind stands in
         // for it, hence "button button".
         b->setImage(ImageRef("redenvelope_picture_file"));
         b->setTag(20);
         v.addSubview(b);
       },
       {"button button"}},
      {"the screen reader's name of a picture",
       [](View& v) {
         auto b = Button::make({10, 100, 60, 60});
         b->setImage(ImageRef("redenvelope_picture_file"));
         b->setAccessibilityLabel("普通红包");
         v.addSubview(b);
         tapArea(v, {100, 100, 60, 60})->setAccessibilityLabel("信用卡正面照");
       },
       {"button 普通红包", "tile 信用卡正面照"}},
      {"a field that holds its placeholder goes by the words beside it",
       [](View& v) {
         auto f = TextField::make({10, 100, 40, 30});
         f->setPlaceholder("1");
         // The text equals the placeholder, so it tells nothing about the field; the label 5
         // points right of the field's end at x 50 has to name it.
         f->setText("1");
         v.addSubview(f);
         v.addSubview(Label::make({55, 100, 20, 30}, "倍"));
       },
       {"field 倍"}},
      {"a count on a picture follows its name",
       [](View& v) {
         auto t = tapArea(v, {10, 100, 60, 60});
         t->setAccessibilityLabel("购物袋");
         // The badge is a child of the picture, so its frame counts from the picture's corner and
         // it sits top right on the 60-point square.
         t->addSubview(Label::make({40, 0, 20, 20}, "3"));
       },
       {"tile 购物袋 3"}},
      {"a count under a picture is no caption",
       [](View& v) {
         tapArea(v, {10, 100, 60, 60});
         // Placed just as a caption would be, 2 points under the picture and as wide as it. Being
         // a bare count is what rules it out.
         v.addSubview(Label::make({10, 162, 60, 20}, "0"));
       },
       {"tile tile"}},
      {"words covered by the row's opaque face do not name it",
       [](View& v) {
         auto row = View::make({0, 100, 320, 44});
         row->addGestureRecognizer(TapGesture::make([](TapGesture&) {}));
         // Added before the face, so it lies behind it; the face fills the whole 320 by 44 row.
         row->addSubview(Label::make({260, 12, 50, 20}, "删除"));
         auto face = View::make({0, 0, 320, 44});
         face->setBackgroundColor(Color::white());
         face->setUserInteractionEnabled(false);
         face->addSubview(Label::make({10, 12, 100, 20}, "工商银行"));
         row->addSubview(face);
         v.addSubview(row);
       },
       {"tile 工商银行"}},
      {"a banner is not named by a caption under one of its sides",
       [](View& v) {
         tapArea(v, {0, 100, 320, 110});
         // The label ends at x 150, short of the banner's middle at 160, so it belongs to the left
         // side only.
         v.addSubview(Label::make({10, 212, 140, 20}, "平台累计投资(元)"));
       },
       {"tile tile"}},
      {"the title of a top bar the screen draws itself names no picture under the bar",
       [](View& v) {
         // The title's middle is x 160, the same as the picture's (91 + 69), and only 5 points
         // part them. Alignment and nearness would both pick it.
         auto title = Label::make({0, 20, 320, 44}, "添加新商品");
         title->setTextAlignment(TextAlignment::Center);
         v.addSubview(title);
         tapArea(v, {91, 69, 138, 138});
       },
       {"tile tile"}},
      {"an icon is named by the caption under its middle",
       [](View& v) {
         tapArea(v, {20, 100, 50, 50});
         // The caption is wider than the icon but shares its middle: 10 + 35 and 20 + 25 are both
         // 45.
         auto caption = Label::make({10, 152, 70, 20}, "个人中心");
         caption->setTextAlignment(TextAlignment::Center);
         v.addSubview(caption);
       },
       {"tile 个人中心"}},
  };
  for (const NameCase& c : cases) {
    buildAnew(c.build);
    std::vector<std::string> names;
    for (const Actionable& a : listActionables(*window)) names.push_back(toString(a.kind) + (" " + a.label));
    EXPECT_EQ(names, c.names) << c.what;
  }
}

}  // namespace
}  // namespace kit::testing
