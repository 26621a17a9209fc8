#pragma once
// Segments side by side, one selected (or none: -1). A tap on an enabled segment
// other than the selected one selects it and sends onChange; a momentary control
// sends onChange and keeps nothing selected. Selecting from code sends nothing.
//
// A segment may show a picture in place of its title; the picture is drawn as a
// template (its shape in the segment's text colour), and the title stays its readable
// name. Segments share the width equally, or in proportion to what each shows.
#include "kit/gfx/Image.h"
#include "kit/ui/Control.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {

class SegmentedControl final : public Control {
public:
  explicit SegmentedControl(std::vector<std::string> titles = {}, Rect frame = {});
  static std::shared_ptr<SegmentedControl> make(std::vector<std::string> titles, Rect frame = {}) {
    return std::make_shared<SegmentedControl>(std::move(titles), frame);
  }
  std::string_view kind() const override { return "SegmentedControl"; }

  int segmentCount() const { return static_cast<int>(segments_.size()); }
  std::string titleAt(int index) const;
  void setTitle(std::string title, int index);
  // The picture the segment shows in place of its title (the title stays its name).
  void setImage(Image image, int index);
  const Image* imageAt(int index) const;
  bool apportionsSegmentWidthsByContent() const { return byContent_; }
  void setApportionsSegmentWidthsByContent(bool byContent) { byContent_ = byContent; }
  // Where the segment lies in the control's bounds.
  Rect segmentFrame(int index) const;
  void insertSegment(std::string title, int index);
  void removeSegment(int index);
  void setSegmentEnabled(int index, bool enabled);
  bool isSegmentEnabled(int index) const;
  int selectedIndex() const { return selected_; }
  void setSelectedIndex(int index);
  bool isMomentary() const { return momentary_; }
  void setMomentary(bool momentary) { momentary_ = momentary; }
  Color tintColor() const { return tint_; }
  void setTintColor(Color color) { tint_ = color; }

  std::function<void(SegmentedControl&)> onChange;

protected:
  void touchUpInside() override;

private:
  struct Segment {
    std::string title;
    bool enabled = true;
    std::shared_ptr<const Image> image{};  // none: the title is shown
  };
  std::vector<Segment> segments_;
  int selected_ = -1;
  bool momentary_ = false;
  bool byContent_ = false;
  Color tint_ = Color::rgb(0, 122, 255);
};

}  // namespace kit
