// The sliding error label and the wait view, on the virtual clock.
#include "stock/views/JQErrorMessageLable.h"
#include "stock/views/JQWaitView.h"

#include "../support/StockUiFixture.h"

#include <gtest/gtest.h>

namespace stock {
namespace {

using namespace std::chrono_literals;

// Drives two timed views by advancing the fixture's clock, so each transform or angle is read at
// an exact moment. The label slides down, holds and returns; the wait view turns inside its host
// until closed, and its removal takes effect when the main queue is drained.
class LabelAndWaitTest : public testing::StockUiTest {};

TEST_F(LabelAndWaitTest, ErrorLabelSlidesOnceForMessagesInQuickSuccession) {
  auto label = JQErrorMessageLable::make({0, 0, 200, 20});
  label->setMessage("卡号有误");
  EXPECT_TRUE(label->isSliding());
  runtime.advance(1s);
  EXPECT_EQ(label->transform(), kit::Transform::translation(0, 18));
  label->setMessage("请输入卡号");
  EXPECT_EQ(label->text(), "请输入卡号");
  runtime.advance(1500ms - 1ms);  // 2.5 s after the first message: sliding back
  EXPECT_EQ(label->transform(), kit::Transform::translation(0, 18));
  EXPECT_TRUE(label->isSliding());
  // 1 s + 1.499 s + 0.501 s = 3 s after the first message. The second message changed the text at
  // 1 s without restarting the slide, or the label would still be down.
  runtime.advance(501ms);
  EXPECT_TRUE(label->transform().isIdentity());
  EXPECT_FALSE(label->isSliding());
}

TEST_F(LabelAndWaitTest, WaitViewTurnsUntilClosed) {
  auto host = kit::View::make({0, 0, 320, 568});
  auto first = JQWaitView::showInView(*host, false);
  auto wait = JQWaitView::showInView(*host, true);
  // Showing a second wait view replaces the first, which stays readable below because the test
  // still holds it.
  ASSERT_EQ(host->subviews().size(), 1u);
  EXPECT_EQ(host->subviews()[0], wait);
  // Centred in 320 x 568: 160 - 40 = 120 and 284 - 40 = 244; the circle likewise, with 25.
  EXPECT_EQ(first->background()->frame(), (kit::Rect{120, 244, 80, 80}));
  EXPECT_EQ(wait->circle()->frame(), (kit::Rect{135, 259, 50, 50}));
  EXPECT_EQ(wait->background()->imageName(), "wait_bg");
  EXPECT_EQ(wait->circle()->imageName(), "loading");
  EXPECT_TRUE(wait->circle()->image().image) << "the picture comes from the resource bundle";

  // 15 degrees a tenth of a second, after a first step to 0.
  runtime.advance(1s);
  EXPECT_EQ(wait->angle(), 150);
  wait->close();
  wait->close();
  EXPECT_EQ(host->subviews().size(), 1u) << "closing goes through the main queue";
  runtime.drain();
  EXPECT_TRUE(host->subviews().empty());
  // Had the rotation gone on, this second would add another 150 degrees.
  runtime.advance(1s);
  EXPECT_LE(wait->angle(), 150);
  EXPECT_FALSE(wait->isRotating());
}

}  // namespace
}  // namespace stock
