#pragma once
// The code behind the names in the storyboards and interface files: for each class a
// resource may name, the function that makes it from the resource's attributes. The
// resource loader below the screens asks it; the one place above every area that knows
// the classes, the shell, fills it when the module starts (installModuleScreens), and
// each area adds its classes there.
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace kit {
class Screen;
class View;
}  // namespace kit

namespace stock {

class JQInterfaceCatalogue final {
public:
  using ScreenFactory = std::function<std::shared_ptr<kit::Screen>(const nlohmann::json& attributes)>;
  using ViewFactory = std::function<std::shared_ptr<kit::View>(const nlohmann::json& attributes)>;
  using Screens = std::map<std::string, ScreenFactory, std::less<>>;
  using Views = std::map<std::string, ViewFactory, std::less<>>;

  JQInterfaceCatalogue() = delete;
  // The classes from now on (the shell's, at the module's start).
  static void install(Screens screens, Views views);

  // Nothing for a class that is not listed.
  static const ScreenFactory* screen(std::string_view className);
  static const ViewFactory* view(std::string_view className);
};

}  // namespace stock
