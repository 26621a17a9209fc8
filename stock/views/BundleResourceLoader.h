#pragma once
// The stock module's resources. They live in named resource bundles, folders named
// "<name>.bundle" in the application's resource folder, one per area of the module:
// "Market_Stocks_Resources" (the tab, market and scheme screens, the wait view, the web
// page screen and shared icons), "JQUserAccountResources" (the account screens) and
// others. Each bundle holds
//   - images, each only with a scale suffix ("back@2x.png"): a file without one is never
//     found;
//   - storyboards, "<name>.storyboard.json": {"screens": {"<identifier>": {attributes}}},
//     the identifier being the screen's class name;
//   - interface files, "<name>.xib.json": {"views": [{"class": "...", attributes}]}.
// A screen or view named in a resource is made by the code the interface catalogue
// registers for its class, which reads the attributes. Whatever is missing (the bundle,
// the file, the identifier, the class, the index) gives nothing: callers take that as a
// missing resource.
#include "kit/core/Bundle.h"
#include "kit/gfx/Image.h"
#include "kit/ui/ImageRef.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kit {
class Screen;
class View;
}  // namespace kit

namespace stock {

inline constexpr char kMarketStocksResources[] = "Market_Stocks_Resources";
inline constexpr char kUserAccountResources[] = "JQUserAccountResources";
inline constexpr char kChargeWithdrawResources[] = "JQChargeWithdrawResources";
inline constexpr char kBankCardResources[] = "bankCard";

class BundleResourceLoader final {
public:
  // Holds no state of its own; any thread.
  static BundleResourceLoader& shareInstance();

  // The bundle "<name>.bundle" of the application's resources, or nothing.
  std::optional<kit::Bundle> resourceBundleWithName(std::string_view name) const;
  // "<name>@<n>x.<type>" for the main screen's scale n truncated, then n - 1, down to 1;
  // the image carries the scale of the file found.
  std::optional<kit::Image> loadImageNamed(std::string_view name, std::string_view type,
                                           std::string_view bundle) const;
  // The same image as views keep it: by its name, with the picture (empty when missing).
  kit::ImageRef imageRefNamed(std::string_view name, std::string_view type, std::string_view bundle) const;
  // The screen the storyboard holds under the identifier.
  std::shared_ptr<kit::Screen> loadViewControllerWithId(std::string_view identifier, std::string_view storyboard,
                                                        std::string_view bundle) const;
  // The top-level view of the interface file at the index.
  std::shared_ptr<kit::View> loadViewWithIndex(size_t index, std::string_view xib, std::string_view bundle) const;

  // The main screen's scale (1 without a user interface).
  static double screenScale();
};

}  // namespace stock
