#pragma once
// The application's resources: files in one folder, found by name and extension,
// with readers for property lists and JSON, and the facts of an "Info.plist" in
// that folder (version, identifier, any other key). A missing or malformed file
// gives nothing and a logged error.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

class Bundle final {
public:
  // An empty folder makes a bundle with no resources.
  explicit Bundle(std::filesystem::path folder = {});

  const std::filesystem::path& folder() const { return folder_; }

  // The file "name.ext" (or "name" when ext is empty) when it exists in the folder.
  // Names may reach into subfolders but never out of the folder.
  std::optional<std::filesystem::path> path(std::string_view name, std::string_view ext = {}) const;
  // "name.plist" read as a property list.
  std::optional<nlohmann::json> plist(std::string_view name) const;
  // "name.json" read as JSON.
  std::optional<nlohmann::json> json(std::string_view name) const;

  // The short version ("CFBundleShortVersionString") and identifier ("CFBundleIdentifier"),
  // empty when absent.
  std::string version() const { return infoText("CFBundleShortVersionString"); }
  std::string identifier() const { return infoText("CFBundleIdentifier"); }
  // Any key of the information dictionary, null when absent.
  nlohmann::json info(const std::string& key) const;

private:
  // The text of a resource file; nothing (and a logged error) when it is absent or unreadable.
  std::optional<std::string> readResource(std::string_view name, std::string_view ext) const;
  std::string infoText(const std::string& key) const;

  std::filesystem::path folder_;
  nlohmann::json info_ = nlohmann::json::object();
};

}  // namespace kit
