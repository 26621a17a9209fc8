#pragma once
// Paging for a list that the service hands out page by page with a row `offset`
// (1-based). One page request at a time: the next page is asked 0.2 seconds after the
// table built its last row, and not again while that request runs or once a reply said
// its page was the last. A list building its last row again before the reply (a
// scroll, a reload) therefore asks nothing twice and gets no row twice. A request that
// could not be sent (no network) is not running: the list may ask again.
//
// A refresh asks for the first page again while the rows shown stay: they are replaced
// only once that page has loaded. A refresh that fails (refused, lost, not sent) leaves
// the rows, the end of the list and the paging after them as they were.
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
  // The end of the list as the first page of a refresh that loaded says it.
  void setLast(bool last) { isLast_ = last; }
  // Starts again from the first row (a refresh, a new filter): the last page is
  // forgotten and the first page asked now or, while a request runs, as soon as its
  // reply has arrived; that reply belongs to the list as it was (replyArrived answers
  // false for it).
  void restart();
  // Starts again from the first row while the rows shown stay: the first page is asked
  // now or, while a request runs, as soon as its reply has arrived (that reply belongs to
  // the list as it was). Until the first page's reply, no further page is asked and the
  // end of the list stands as it was.
  void refresh();
  // The reply replyArrived() accepted last answers a refresh: once it loaded, its rows
  // replace the rows shown (and setLast(bool) says where the list ends); when it did not,
  // the rows stay and the next page follows them.
  bool answersRefresh() const { return answersRefresh_; }
  // A refresh is on its way.
  bool isRefreshing() const { return refreshing_; }

  bool isLast() const { return isLast_; }
  bool isRequesting() const { return requesting_; }
  bool isScheduled() const { return scheduled_ != nullptr; }

private:
  // The first page now, or once the page on its way has answered.
  void askFirstPage();
  void cancelScheduled();

  Send send_;
  bool requesting_ = false;
  bool isLast_ = false;
  bool restartPending_ = false;
  bool refreshing_ = false;
  bool answersRefresh_ = false;
  std::shared_ptr<kit::Timer> scheduled_;
};

}  // namespace tarnwel
