#pragma once
// The code behind the names in the storyboards and interface files: for each class a
// resource may name, the function that makes it from the resource's attributes. The
// resource loader below the screens asks it; the list lives in one place above every
// area, the shell's JQInterfaceCatalogue.cpp, and each area adds its classes there.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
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

  // Nothing for a class that is not listed.
  static const ScreenFactory* screen(std::string_view className);
  static const ViewFactory* view(std::string_view className);
};

}  // namespace stock
