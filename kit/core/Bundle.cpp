/*
 * Turns a resource name into a checked path below one folder, then into text and parsed data. Both
 * parsed readers go through readResource(), which takes its path from path(), so the limits on
 * names are kept in one place. The constructor uses the same route to fill info_, which the info
 * lookups then read without touching the disk.
 */
#include "kit/core/Bundle.h"

#include "kit/core/Files.h"
#include "kit/core/Json.h"
#include "kit/core/Log.h"
#include "kit/core/PropertyList.h"

namespace kit {

namespace fs = std::filesystem;

namespace {
void logBundle(const std::string& message) { logError("bundle", message); }
}  // namespace

Bundle::Bundle(fs::path folder) : folder_(std::move(folder)) {
  // A folder without Info.plist is allowed, so its presence is tested first; going straight to
  // plist() would log an error for it.
  if (!this->path("Info.plist")) return;
  if (auto info = plist("Info"); info && info->is_object()) {
    info_ = std::move(*info);
  } else if (info) {
    logBundle("Info.plist does not hold a dictionary");
  }
}

std::optional<fs::path> Bundle::path(std::string_view name, std::string_view ext) const {
  if (folder_.empty() || name.empty()) return std::nullopt;
  std::string file(name);
  if (!ext.empty()) {
    file += '.';
    file += ext;
  }
  fs::path relative(file);
  if (relative.is_absolute()) return std::nullopt;
  // Compares whole components, so "a..b" passes while "sub/../x" is refused even though it would
  // end inside the folder.
  for (const auto& part : relative)
    if (part == "..") return std::nullopt;
  fs::path full = folder_ / relative;
  std::error_code ec;
  // With the error code a failed lookup counts as absent instead of throwing; a directory of that
  // name is no match either.
  if (!fs::is_regular_file(full, ec)) return std::nullopt;
  return full;
}

std::optional<std::string> Bundle::readResource(std::string_view name, std::string_view ext) const {
  auto file = path(name, ext);
  if (!file) {
    logBundle("no resource " + std::string(name) + "." + std::string(ext));
    return std::nullopt;
  }
  std::string error;
  auto text = readFile(*file, &error);
  if (!text) logBundle(error);
  return text;
}

std::optional<nlohmann::json> Bundle::plist(std::string_view name) const {
  auto text = readResource(name, "plist");
  if (!text) return std::nullopt;
  std::string error;
  auto value = parsePropertyList(*text, &error);
  if (!value) logBundle(std::string(name) + ".plist: " + error);
  return value;
}

std::optional<nlohmann::json> Bundle::json(std::string_view name) const {
  auto text = readResource(name, "json");
  if (!text) return std::nullopt;
  auto value = parseJson(*text);
  if (!value) logBundle(std::string(name) + ".json: not valid JSON");
  return value;
}

nlohmann::json Bundle::info(const std::string& key) const {
  auto it = info_.find(key);
  return it == info_.end() ? nlohmann::json() : *it;
}

std::string Bundle::infoText(const std::string& key) const {
  auto it = info_.find(key);
  return it != info_.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace kit
