#pragma once
// Whole-file reads and crash-safe whole-file writes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// The file's bytes, or nothing (with the reason in error) when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& file, std::string* error = nullptr);

// Replaces the file's contents so that a crash at any moment leaves either the old
// or the new contents: writes a temporary file in the same folder, flushes it to
// the disk, then renames it over the file. Creates the folder when missing.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view data, std::string* error = nullptr);

// Removes temporary files that an interrupted writeFileAtomically left next to the file.
void removeStrayTemporaries(const std::filesystem::path& file);

}  // namespace kit
