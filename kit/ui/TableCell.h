#pragma once
// A table row's view: a content view holding a text label, a detail label and an
// image view (made on first use, laid out by the cell's style), an accessory, a
// selection style and the selected, highlighted and editing states. A cell with a
// reuse identifier goes back to its table's queue when its row leaves the screen and
// prepareForReuse runs when it is handed out again.
#include "kit/ui/View.h"

namespace kit {

class Button;
class ImageView;
class Label;
class TableView;

enum class CellStyle { Default, Value1, Value2, Subtitle };
enum class AccessoryKind { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class SelectionStyle { None, Blue, Gray, Default };
enum class EditingStyle { None, Delete, Insert };

class TableCell : public View {
public:
  explicit TableCell(CellStyle style = CellStyle::Default, std::string reuseIdentifier = {});
  static std::shared_ptr<TableCell> make(CellStyle style = CellStyle::Default, std::string reuseIdentifier = {}) {
    return std::make_shared<TableCell>(style, std::move(reuseIdentifier));
  }
  std::string_view kind() const override { return "TableCell"; }

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  CellStyle style() const { return style_; }
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  virtual std::shared_ptr<Label> textLabel();
  virtual std::shared_ptr<Label> detailTextLabel();
  virtual std::shared_ptr<ImageView> imageView();

  AccessoryKind accessoryKind() const { return accessory_; }
  void setAccessoryKind(AccessoryKind kind) { accessory_ = kind, setNeedsLayout(); }
  const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<View> view);
  SelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(SelectionStyle style) { selectionStyle_ = style; }
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(std::shared_ptr<View> view);

  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated = false);
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated = false);
  virtual void prepareForReuse() {}

  // The table the cell is shown in, if any.
  std::shared_ptr<TableView> tableView() const;
  bool isShowingDeleteConfirmation() const { return deleteButton_ != nullptr; }
  const std::shared_ptr<Button>& deleteConfirmationButton() const { return deleteButton_; }

  void layoutSubviews() override;
  void touchBegan(const Touch& touch) override;
  void touchMoved(const Touch& touch) override;
  void touchEnded(const Touch& touch) override;
  void touchCancelled(const Touch& touch) override;

private:
  friend class TableView;
  void showDeleteButton(const std::string& title, std::function<void()> onDelete);
  void hideDeleteButton();
  void resetForReuse();

  std::string reuseIdentifier_;
  CellStyle style_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_, detailLabel_;
  std::shared_ptr<ImageView> imageView_;
  AccessoryKind accessory_ = AccessoryKind::None;
  std::shared_ptr<View> accessoryView_;
  SelectionStyle selectionStyle_ = SelectionStyle::Default;
  std::shared_ptr<View> backgroundView_, selectedBackgroundView_;
  std::shared_ptr<Button> deleteButton_;
  bool selected_ = false;
  bool highlighted_ = false;
  bool editing_ = false;
  bool touchMovedAway_ = false;
};

}  // namespace kit
