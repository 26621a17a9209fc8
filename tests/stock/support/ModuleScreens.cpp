// The module's screens are found by class name and by role, as when the module starts:
// the tests drive its screens without its front, so the shell's lists are installed once
// for the whole test program.
#include "stock/shell/JQModuleScreens.h"

#include <gtest/gtest.h>

namespace stock {
namespace {

class ModuleScreens final : public ::testing::Environment {
public:
  void SetUp() override { installModuleScreens(); }
};

const auto* const kModuleScreens = ::testing::AddGlobalTestEnvironment(new ModuleScreens);

}  // namespace
}  // namespace stock
