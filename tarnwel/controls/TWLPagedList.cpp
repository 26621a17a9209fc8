#include "tarnwel/controls/TWLPagedList.h"

namespace tarnwel {

bool TWLPagedList::requestNext(int loadedRows) {
  if (requesting_ || isLast_) return false;
  cancelScheduled();
  requesting_ = send_(loadedRows + 1);
  return requesting_;
}

void TWLPagedList::lastRowShown(std::function<int()> loadedRows) {
  if (requesting_ || isLast_ || scheduled_) return;
  // The timer lives in this object: it goes with the list that owns it.
  scheduled_ = kit::after(kit::seconds(0.2), [this, loadedRows = std::move(loadedRows)] {
    scheduled_.reset();
    requestNext(loadedRows());
  });
}

bool TWLPagedList::replyArrived() {
  if (!requesting_) return false;
  if (restartPending_) {
    restartPending_ = false;
    requesting_ = send_(1);  // the first page now
    return false;
  }
  requesting_ = false;
  return true;
}

void TWLPagedList::restart() {
  isLast_ = false;
  cancelScheduled();
  if (requesting_) {
    restartPending_ = true;
    return;
  }
  requesting_ = send_(1);
}

void TWLPagedList::cancelScheduled() {
  if (scheduled_) scheduled_->invalidate();
  scheduled_.reset();
}

}  // namespace tarnwel
