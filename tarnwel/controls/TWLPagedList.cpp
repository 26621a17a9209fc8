#include "tarnwel/controls/TWLPagedList.h"

#include <utility>

namespace tarnwel {

bool TWLPagedList::requestNext(int loadedRows) {
  if (requesting_ || isLast_) return false;
  cancelScheduled();
  answersRefresh_ = false;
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
  answersRefresh_ = false;
  if (!requesting_) return false;
  if (restartPending_) {
    restartPending_ = false;
    requesting_ = send_(1);  // the first page now
    // Not sent: a refresh ends where it began, the rows shown standing.
    if (!requesting_) refreshing_ = false;
    return false;
  }
  requesting_ = false;
  answersRefresh_ = std::exchange(refreshing_, false);
  return true;
}

void TWLPagedList::restart() {
  isLast_ = false;
  refreshing_ = false;
  askFirstPage();
}

void TWLPagedList::refresh() {
  // The end of the list stays until the first page has loaded: a refresh that fails
  // leaves the list as it was.
  refreshing_ = true;
  askFirstPage();
}

void TWLPagedList::askFirstPage() {
  answersRefresh_ = false;
  cancelScheduled();
  if (requesting_) {
    restartPending_ = true;
    return;
  }
  requesting_ = send_(1);
  // Not sent: a refresh ends where it began, the rows shown standing.
  if (!requesting_) refreshing_ = false;
}

void TWLPagedList::cancelScheduled() {
  if (scheduled_) scheduled_->invalidate();
  scheduled_.reset();
}

}  // namespace tarnwel
