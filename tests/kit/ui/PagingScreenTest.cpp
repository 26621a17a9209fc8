/*
 * Turns the pages of a PagingScreen by swipe and from code, on a clock the test moves by hand. A
 * ring of banners serves as both data source and delegate: it answers which page comes next and
 * logs what the screen reports. The page in front changes as soon as a swipe is made, while the
 * log and the old page's release are checked after the clock has run.
 */
#include "UiFixture.h"

#include "kit/ui/PagingScreen.h"

#include <chrono>

using namespace std::chrono_literals;

namespace kit::testing {
namespace {

class Banner : public Screen {
public:
  explicit Banner(int index) : index(index) {}
  int index;
};

// Banners in a ring: after the last comes the first.
struct Ring : PagingDataSource, PagingDelegate {
  std::vector<std::shared_ptr<Banner>> pages;
  std::vector<std::string> log;
  explicit Ring(int n) {
    for (int i = 0; i < n; ++i) pages.push_back(std::make_shared<Banner>(i));
  }
  // The cast is unchecked, so this holds only for screens taken from pages, which are Banners.
  int at(Screen& s) { return static_cast<Banner&>(s).index; }
  std::shared_ptr<Screen> pageBefore(PagingScreen&, Screen& s) override {
    // Adding the size before the remainder keeps the first page's neighbour in range: for index 0
    // of 3, -1 + 3 gives 2, the last page.
    return pages[(at(s) - 1 + pages.size()) % pages.size()];
  }
  std::shared_ptr<Screen> pageAfter(PagingScreen&, Screen& s) override { return pages[(at(s) + 1) % pages.size()]; }
  void pagingWillTurn(PagingScreen&, Screen& s) override { log.push_back("will " + std::to_string(at(s))); }
  void pagingDidFinish(PagingScreen& p, bool, Screen& previous, bool completed) override {
    log.push_back("did " + std::to_string(at(previous)) + "->" + std::to_string(at(*p.page())) +
                  (completed ? "" : " cut"));
  }
};

TEST(PagingScreen, TurnsPagesBySwipeAndFromCode) {
  Runtime runtime;
  UiContext ui;
  auto paging = PagingScreen::make();
  auto ring = std::make_shared<Ring>(3);
  paging->setDataSource(ring);
  paging->setDelegate(ring);
  paging->setPage(ring->pages[0], PageDirection::Forward, false);
  ui.window()->setRootScreen(paging);
  EXPECT_TRUE(ring->pages[0]->isShown());
  EXPECT_EQ(ring->pages[0]->parent(), paging);

  EXPECT_TRUE(paging->swipeBackward());
  EXPECT_EQ(paging->page(), ring->pages[2]);
  runtime.advance(1s);
  // Only the swipe is logged; the first page, set from code, left no entry.
  EXPECT_EQ(ring->log, (std::vector<std::string>{"will 2", "did 0->2"}));
  EXPECT_FALSE(ring->pages[0]->isShown());
  EXPECT_EQ(ring->pages[0]->parent(), nullptr);

  // A real swipe to the left turns forward.
  ui.window()->drag({300, 300}, {100, 300});
  runtime.advance(1s);
  // Forward from page 2 wraps round: (2 + 1) % 3 is 0.
  EXPECT_EQ(paging->page(), ring->pages[0]);

  // From code: the delegate hears nothing, the completion runs when the page shows.
  ring->log.clear();
  bool done = false;
  paging->setPage(ring->pages[1], PageDirection::Forward, true, [&](bool finished) { done = finished; });
  EXPECT_FALSE(done);
  runtime.advance(1s);
  EXPECT_TRUE(done);
  EXPECT_TRUE(ring->log.empty());
  EXPECT_TRUE(ring->pages[1]->isShown());
}

}  // namespace
}  // namespace kit::testing
