#pragma once
// A fresh runtime (virtual clock) and ui context for each test, with a root screen
// whose view holds what the test builds.
#include "kit/core/Runtime.h"
#include "kit/ui/Screen.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <ostream>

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
  Runtime runtime;
  UiContext ui;
  std::shared_ptr<Window> window = ui.window();
  std::shared_ptr<Screen> root = std::make_shared<Screen>();
  std::shared_ptr<View> content;
};

}  // namespace kit::testing
