/*
 * Finds pictures, screens and views in named resource folders and hands them out ready to use.
 * Each lookup first goes through resourceBundleWithName and gives an empty result at the first
 * step that fails. Pictures are searched by falling scale, while screens and views come from a
 * JSON entry that is passed to the factory JQInterfaceCatalogue holds for it.
 */
#include "stock/views/BundleResourceLoader.h"

#include "kit/core/Bundle.h"
#include "kit/core/Runtime.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/ui/Screen.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/View.h"
#include "stock/foundation/JQLog.h"
#include "stock/views/JQInterfaceCatalogue.h"
#include "stock/views/JQViewUtils.h"


namespace stock {
BundleResourceLoader& BundleResourceLoader::shareInstance() {
  static BundleResourceLoader loader;
  return loader;
}

double BundleResourceLoader::screenScale() { return JQViewUtils::screenScale(); }

std::optional<kit::Bundle> BundleResourceLoader::resourceBundleWithName(std::string_view name) const {
  // The runtime has to exist before current() is asked for its bundle.
  if (name.empty() || !kit::Runtime::exists()) return std::nullopt;
  const std::filesystem::path& resources = kit::Runtime::current().bundle().folder();
  if (resources.empty()) return std::nullopt;
  std::string folder = std::string(name) + ".bundle";
  // A name that climbs out of the application's resources names no bundle of the
  // module: nothing is read outside them.
  if (folder.find('/') != std::string::npos || folder.starts_with("..")) return std::nullopt;
  // With an error code, is_directory reports a missing or unreadable folder as false instead of
  // throwing.
  std::error_code ec;
  if (!std::filesystem::is_directory(resources / folder, ec)) return std::nullopt;
  return kit::Bundle(resources / folder);
}

std::optional<kit::Image> BundleResourceLoader::loadImageNamed(std::string_view name, std::string_view type,
                                                               std::string_view bundle) const {
  auto found = resourceBundleWithName(bundle);
  if (!found) return std::nullopt;
  for (int n = static_cast<int>(screenScale()); n > 0; --n) {
    auto file = found->path(std::string(name) + "@" + std::to_string(n) + "x", type);
    std::error_code ec;
    // An absent or empty file only moves the search to the next lower scale. The error code is
    // tested last because file_size sets it, and on failure returns a huge value rather than 0.
    if (!file || std::filesystem::file_size(*file, ec) == 0 || ec) continue;
    // The first file with data is the picture, whether or not it can be read.
    auto image = kit::imageFromFile(file->string());
    if (!image) return std::nullopt;
    return image->withScale(n);
  }
  return std::nullopt;
}

kit::ImageRef BundleResourceLoader::imageRefNamed(std::string_view name, std::string_view type,
                                                  std::string_view bundle) const {
  auto picture = loadImageNamed(name, type, bundle);
  if (!picture) return {};
  // The reference is named by the bare name, without bundle, type or scale, so equal names in two
  // bundles differ only in their pictures.
  return JQViewUtils::imageRef(std::string(name), *picture);
}

std::shared_ptr<kit::Screen> BundleResourceLoader::loadViewControllerWithId(std::string_view identifier,
                                                                            std::string_view storyboard,
                                                                            std::string_view bundle) const {
  auto found = resourceBundleWithName(bundle);
  if (!found || !found->path(std::string(storyboard) + ".storyboard", "json")) return nullptr;
  auto board = found->json(std::string(storyboard) + ".storyboard");
  if (!board || !board->is_object()) return nullptr;
  auto screens = board->find("screens");
  if (screens == board->end() || !screens->is_object()) return nullptr;
  auto entry = screens->find(std::string(identifier));
  if (entry == screens->end()) return nullptr;
  // The identifier serves twice: as the key in the storyboard and as the name the code is
  // registered under. Both must be there for a screen to be made.
  const auto* factory = JQInterfaceCatalogue::screen(identifier);
  if (!factory) {
    // A resource without code is logged, while a missing resource returns quietly.
    JQ_LOG("no code for the screen " + std::string(identifier));
    return nullptr;
  }
  return (*factory)(*entry);
}

std::shared_ptr<kit::View> BundleResourceLoader::loadViewWithIndex(size_t index, std::string_view xib,
                                                                   std::string_view bundle) const {
  auto found = resourceBundleWithName(bundle);
  if (!found || !found->path(std::string(xib) + ".xib", "json")) return nullptr;
  auto file = found->json(std::string(xib) + ".xib");
  if (!file || !file->is_object()) return nullptr;
  auto views = file->find("views");
  // The bound must be checked here, since indexing a const JSON array does not check it. With two
  // views, index 2 gives nothing.
  if (views == file->end() || !views->is_array() || index >= views->size()) return nullptr;
  const nlohmann::json& entry = (*views)[index];
  // contains comes before the lookup because operator[] on a const JSON object requires the key to
  // exist.
  if (!entry.is_object() || !entry.contains("class") || !entry["class"].is_string()) return nullptr;
  // Unlike a screen, a view is chosen by the class its entry names, not by anything the caller
  // passes.
  const auto* factory = JQInterfaceCatalogue::view(entry["class"].get<std::string>());
  if (!factory) {
    JQ_LOG("no code for the view " + entry["class"].get<std::string>());
    return nullptr;
  }
  return (*factory)(entry);
}

}  // namespace stock
