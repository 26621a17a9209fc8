#pragma once
// A fresh runtime (virtual clock) and ui context for each test, with a root screen
// whose view holds what the test builds.
#include "kit/core/Runtime.h"
#include "kit/ui/Screen.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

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
