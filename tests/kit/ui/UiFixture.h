#pragma once
// A fresh runtime (virtual clock) and ui context for each test, with a root screen
// whose view holds what the test builds.
#include "kit/core/Runtime.h"
#include "kit/ui/Screen.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace kit {
// Readable values in test failures.
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
}  // namespace kit

namespace kit::testing {

class UiTest : public ::testing::Test {
protected:
  UiTest() {
    window->setRootScreen(root);
    content = root->view();
  }
  // Empties the root screen's view, has build fill it anew and lays the window out: one
  // case of a table of small screens.
  void buildAnew(const std::function<void(View&)>& build) {
    for (auto s : std::vector(content->subviews())) s->removeFromSuperview();
    build(*content);
    window->layoutIfNeeded();
  }

  Runtime runtime;
  UiContext ui;
  std::shared_ptr<Window> window = ui.window();
  std::shared_ptr<Screen> root = std::make_shared<Screen>();
  std::shared_ptr<View> content;
};

}  // namespace kit::testing
