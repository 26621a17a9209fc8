#pragma once
// The endless picture banner: a horizontally paging strip three pages wide whose
// middle page shows the current picture, with the previous and the next picture on
// either side. Whenever the strip comes to rest on a side page the banner moves on
// (or back) one picture and jumps back to the middle page, so it wraps around from
// the last picture to the first and back with only three image views. Page dots
// follow; with auto-cycle on, a repeating timer on the run loop's clock advances it
// every timeInterval seconds, paused while the user drags and resumed timeInterval
// seconds after the finger lifts.
//
// Pages show the placeholder picture `defaultImageName` and hand their address to
// `imageLoader`, which fetches the picture into the page (by default nothing is
// fetched and the placeholder stays).
#include "kit/core/Timer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/ScrollView.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwel {

class KKScrollView final : public kit::View, public kit::ScrollDelegate {
public:
  // A plain view with no strip; banners are made with make(frame, images, ...).
  explicit KKScrollView(kit::Rect frame = {});
  static std::shared_ptr<KKScrollView> make(kit::Rect frame = {}) { return std::make_shared<KKScrollView>(frame); }
  // The banner over the picture addresses (none: one empty address), with the
  // auto-advance timer when autoCycle is set.
  static std::shared_ptr<KKScrollView> make(kit::Rect frame, std::optional<std::vector<std::string>> images,
                                            bool autoCycle, std::string defaultImageName);
  ~KKScrollView() override;

  const std::shared_ptr<kit::ScrollView>& pageScrollView() const { return pageScrollView_; }
  const std::shared_ptr<kit::PageControl>& pageControl() const { return pageControl_; }
  const std::shared_ptr<kit::ImageView>& firstImageView() const { return imageViews_[0]; }
  const std::shared_ptr<kit::ImageView>& secondImageView() const { return imageViews_[1]; }
  const std::shared_ptr<kit::ImageView>& thirdImageView() const { return imageViews_[2]; }
  unsigned firstImageIndex() const { return indices_[0]; }
  unsigned secondImageIndex() const { return indices_[1]; }
  unsigned thirdImageIndex() const { return indices_[2]; }
  const std::shared_ptr<kit::Timer>& cycleScrollViewTimer() const { return timer_; }
  bool needAutoCycle() const { return needAutoCycle_; }
  void setNeedAutoCycle(bool cycle) { needAutoCycle_ = cycle; }
  double timeInterval() const { return timeInterval_; }
  void setTimeInterval(double seconds) { timeInterval_ = seconds; }
  const std::string& defaultImageName() const { return defaultImageName_; }
  void setDefaultImageName(std::string name) { defaultImageName_ = std::move(name); }

  // The picture addresses in display order. Call refreshScrollView after a change.
  const std::vector<std::string>& imagesArray() const { return imagesArray_; }
  void setImagesArray(std::vector<std::string> images) { imagesArray_ = std::move(images); }

  // Dots for the list and its first picture; an empty list becomes one empty address
  // and the pages keep what they show.
  void refreshScrollView();
  // Shows the picture at the index in the middle, its neighbours on the sides, and
  // rests the strip on the middle page.
  void refreshScrollViewImages(unsigned index);
  // Page 0, 1 or 2 shows the list entry at the index.
  void loadPageWithId(unsigned index, int page);
  static unsigned getNextIndexOfArray(const std::vector<std::string>& list, unsigned index);
  static unsigned getPreviousIndexOfArray(const std::vector<std::string>& list, unsigned index);
  // With auto-cycle on: the repeating timer (replacing any earlier one).
  void initTimer();
  // Scrolls, animated, to the right page (with two pictures or more).
  void autoCycleScrollView();

  // Fetches the picture at the address into the page; the placeholder is already set.
  std::function<void(kit::ImageView& page, const std::string& address)> imageLoader;

  // Connected to nothing: each only writes its mark ("1", "2") to the log.
  void pageControlValueDidChanged();
  void updateCurrentPageDisplay();

  void scrollViewDidScroll(kit::ScrollView& scrollView) override;
  void scrollViewWillBeginDragging(kit::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(kit::ScrollView& scrollView, bool decelerate) override;

private:
  void setUp(std::optional<std::vector<std::string>> images, bool autoCycle, std::string defaultImageName);
  unsigned next(unsigned index) const { return getNextIndexOfArray(imagesArray_, index); }
  unsigned previous(unsigned index) const { return getPreviousIndexOfArray(imagesArray_, index); }

  std::shared_ptr<kit::ScrollView> pageScrollView_;
  std::shared_ptr<kit::PageControl> pageControl_;
  std::vector<std::string> imagesArray_;
  std::array<std::shared_ptr<kit::ImageView>, 3> imageViews_;
  std::array<unsigned, 3> indices_{};
  std::shared_ptr<kit::Timer> timer_;
  bool needAutoCycle_ = false;
  double timeInterval_ = 3.0;
  std::string defaultImageName_;
};

}  // namespace tarnwel
