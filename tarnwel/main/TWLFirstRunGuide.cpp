/*
 * Covers a screen with a picture and a tap-catching view, and takes both off through one shared
 * helper, reached by a tap or by clean(). Once the stored default exists, showIfDue only tears
 * down.
 */
#include "tarnwel/main/TWLFirstRunGuide.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/screen/TWLTabStacks.h"
#include "tarnwel/tools/TWLMenuTables.h"

namespace tarnwel {

namespace {

// Takes the guide's views off their screen and shows the screen in full again.
void removeGuide(const std::shared_ptr<kit::View>& view, const std::shared_ptr<kit::View>& picture,
                 const std::shared_ptr<kit::View>& catcher) {
  // Any argument may be null: clean() also runs when no guide was put up, and weak pointers may
  // have expired.
  if (picture) picture->removeFromSuperview();
  if (catcher) catcher->removeFromSuperview();
  if (view) view->setAlpha(1.0);
}

}  // namespace

bool TWLFirstRunGuide::showIfDue(const std::shared_ptr<kit::View>& view, const std::string& imageName) {
  kit::Defaults& store = kit::Runtime::current().defaults();
  // Set before the check because clean() restores the alpha through view_.
  view_ = view;
  if (store.has(kTWLFirstImageKey)) {
    clean();
    return false;
  }
  if (!kTWLFinancialManagementFlag || !store.boolean(kTWLFirstLaunch)) return false;
  // Stored before the views go up, so the guide counts as shown even if nobody taps it.
  store.setBool(kTWLFirstImageKey, true);
  store.synchronize();

  const kit::Size screen = kit::UiContext::current().profile().size;
  picture_ = kit::ImageView::make({0, 0, screen.width, screen.height}, imageName);
  view->addSubview(picture_);
  view->setAlpha(0.9);
  tapCatcher_ = kit::View::make({0, 0, screen.width, screen.height});
  tapCatcher_->setAlpha(0.9);
  tapCatcher_->setUserInteractionEnabled(true);
  // Weak, so the handler, held below the view, does not keep that view alive.
  std::weak_ptr<kit::View> weakView = view, weakPicture = picture_;
  tapCatcher_->addGestureRecognizer(kit::TapGesture::make([weakView, weakPicture](kit::TapGesture& tap) {
    removeGuide(weakView.lock(), weakPicture.lock(), tap.view());
  }));
  view->addSubview(tapCatcher_);
  return true;
}

// After a tap the members still hold the removed views; this releases them.
void TWLFirstRunGuide::clean() {
  removeGuide(view_.lock(), picture_, tapCatcher_);
  picture_.reset();
  tapCatcher_.reset();
}

}  // namespace tarnwel
