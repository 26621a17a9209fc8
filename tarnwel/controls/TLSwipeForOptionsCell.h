#pragma once
// A table row whose white surface slides to the left under a finger and uncovers one
// or two buttons at its right edge: "删除" alone (55 points) or "绑定" and "删除" (110).
// Lifting the finger beyond that width leaves the row open; anything less closes it.
// A tap on the surface selects the row. The row closes when its table starts
// scrolling (enclosingTableViewDidScroll) and when it is reused; sliding is on only
// while the row is not editing. The bank-card lists show one per card.
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableCell.h"

#include <memory>

namespace kit {
class Button;
class Label;
}  // namespace kit

namespace tarnwel {

class TLSwipeForOptionsCell;

class TLSwipeForOptionsCellDelegate {
public:
  virtual ~TLSwipeForOptionsCellDelegate() = default;
  virtual void cellDidSelect(TLSwipeForOptionsCell& cell) = 0;
  virtual void cellDidSelectDelete(TLSwipeForOptionsCell& cell) = 0;
  virtual void cellDidSelectBind(TLSwipeForOptionsCell& cell) = 0;
};

class TLSwipeForOptionsCell final : public kit::TableCell, public kit::ScrollDelegate {
public:
  static constexpr double kDeleteOnlyCatchWidth = 55;
  static constexpr double kBothButtonsCatchWidth = 110;

  TLSwipeForOptionsCell() = default;
  static std::shared_ptr<TLSwipeForOptionsCell> make() { return std::make_shared<TLSwipeForOptionsCell>(); }

  // Builds the row's parts; once, right after the cell is made, before any content.
  void setupWithCellHeight(double height, bool onlyDeleteButton);

  void setDelegate(std::weak_ptr<TLSwipeForOptionsCellDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<kit::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<kit::View>& scrollViewButtonView() const { return buttonView_; }
  // The sliding surface: the host puts the row's content here.
  const std::shared_ptr<kit::View>& scrollViewContentView() const { return contentSurface_; }
  const std::shared_ptr<kit::Button>& deleteButton() const { return deleteButton_; }
  const std::shared_ptr<kit::Button>& bindButton() const { return bindButton_; }
  double catchWidth() const { return catchWidth_; }
  double cellHeight() const { return cellHeight_; }
  bool onlyDeleteButton() const { return onlyDeleteButton_; }
  bool isOpen() const;

  // The label on the sliding surface.
  std::shared_ptr<kit::Label> textLabel() override;
  // Slides the surface back closed, animated.
  void enclosingTableViewDidScroll();

  void setEditing(bool editing, bool animated = false) override;
  void prepareForReuse() override;
  void layoutSubviews() override;
  void scrollViewDidScroll(kit::ScrollView& view) override;
  void scrollViewWillEndDragging(kit::ScrollView& view, kit::Point velocity, kit::Point& targetOffset) override;

private:
  std::weak_ptr<TLSwipeForOptionsCellDelegate> delegate_;
  std::shared_ptr<kit::ScrollView> scrollView_;
  std::shared_ptr<kit::View> buttonView_;
  std::shared_ptr<kit::View> contentSurface_;
  std::shared_ptr<kit::Label> scrollViewLabel_;
  std::shared_ptr<kit::Button> deleteButton_;
  std::shared_ptr<kit::Button> bindButton_;
  double catchWidth_ = kDeleteOnlyCatchWidth;
  double cellHeight_ = 0;
  bool onlyDeleteButton_ = true;
};

}  // namespace tarnwel
