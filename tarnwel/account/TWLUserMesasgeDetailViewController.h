#pragma once
// One notice in full: its title, the date it applies from and its text with spaced
// lines, scrolling when long. Opening it changes no read flag (the list did that).
#include "tarnwel/models/TWLNoticeStore.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>

namespace kit {
class ScrollView;
}

namespace tarnwel {

class TWLUserMesasgeDetailViewController final : public TWLBaseViewController {
public:
  TWLUserMesasgeDetailViewController();

  // Set by the opener before the screen is pushed.
  const TWLNotice& cellData() const { return cellData_; }
  void setCellData(TWLNotice notice) { cellData_ = std::move(notice); }
  // The space between the lines of the notice's text, in points.
  unsigned linespace() const { return linespace_; }
  void setLinespace(unsigned points) { linespace_ = points; }
  const std::shared_ptr<kit::ScrollView>& scrollView() const { return scrollView_; }

protected:
  void viewDidLoad() override;

private:
  TWLNotice cellData_;
  std::shared_ptr<kit::ScrollView> scrollView_;
  unsigned linespace_ = 5;
};

}  // namespace tarnwel
