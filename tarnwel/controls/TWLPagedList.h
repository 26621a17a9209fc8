#pragma once
// Paging for a list that the service hands out page by page with a row `offset`
// (1-based). One page request at a time: the next page is asked 0.2 seconds after the
// table built its last row, and not again while that request runs or once a reply said
// its page was the last. A list building its last row again before the reply (a
// scroll, a reload) therefore asks nothing twice and gets no row twice. A request that
// could not be sent (no network) is not running: the list may ask again.
#include "kit/core/Timer.h"

#include <functional>
#include <memory>

namespace tarnwel {

class TWLPagedList {
public:
  // Sends the request for the page starting at the row offset; answers whether it went
  // out (a reply will come).
  using Send = std::function<bool(int offset)>;

  explicit TWLPagedList(Send send) : send_(std::move(send)) {}
  ~TWLPagedList() { cancelScheduled(); }
  TWLPagedList(const TWLPagedList&) = delete;
  TWLPagedList& operator=(const TWLPagedList&) = delete;

  // Asks for the page after the loaded rows now, unless a request runs or the last page
  // came; answers whether a request went out.
  bool requestNext(int loadedRows);
  // The table built the cell of its last row: the next page follows 0.2 seconds later.
  // loadedRows is read when the request leaves.
  void lastRowShown(std::function<int()> loadedRows);
  // The reply of a page request arrived, whatever it says: answers whether one was
  // running (a reply without one is stale and to be dropped).
  bool replyArrived();
  void setLast() { isLast_ = true; }
  // Starts again from the first row (a refresh, a new filter): the last page is
  // forgotten and the first page asked now or, while a request runs, as soon as its
  // reply has arrived; that reply belongs to the list as it was (replyArrived answers
  // false for it).
  void restart();

  bool isLast() const { return isLast_; }
  bool isRequesting() const { return requesting_; }
  bool isScheduled() const { return scheduled_ != nullptr; }

private:
  void cancelScheduled();

  Send send_;
  bool requesting_ = false;
  bool isLast_ = false;
  bool restartPending_ = false;
  std::shared_ptr<kit::Timer> scheduled_;
};

}  // namespace tarnwel
