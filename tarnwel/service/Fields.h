#pragma once
// The two shapes of data the payment service deals in: a request's fields (text keys
// to text values, kept in the order they were put in, which is the order they are
// written in the envelope) and a reply dictionary (text keys to text values).
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwel {

using Dictionary = std::map<std::string, std::string, std::less<>>;

class Fields final {
public:
  using Entry = std::pair<std::string, std::string>;

  Fields() = default;
  Fields(std::initializer_list<Entry> entries) {
    for (const auto& [key, value] : entries) set(key, value);
  }

  bool has(std::string_view key) const { return find(key) != nullptr; }
  // The value under the key, or nullptr.
  const std::string* find(std::string_view key) const {
    for (const auto& entry : entries_)
      if (entry.first == key) return &entry.second;
    return nullptr;
  }
  // The value under the key, "" when absent.
  std::string value(std::string_view key) const {
    const std::string* v = find(key);
    return v ? *v : std::string();
  }
  // Replaces the value where the key stands, or appends the key.
  void set(std::string_view key, std::string value) {
    for (auto& entry : entries_)
      if (entry.first == key) {
        entry.second = std::move(value);
        return;
      }
    entries_.emplace_back(std::string(key), std::move(value));
  }
  // False when the key was absent.
  bool remove(std::string_view key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->first == key) {
        entries_.erase(it);
        return true;
      }
    return false;
  }

  size_t size() const { return entries_.size(); }
  void reserve(size_t n) { entries_.reserve(n); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    for (const auto& entry : entries_) out.push_back(entry.first);
    return out;
  }
  bool operator==(const Fields&) const = default;

private:
  std::vector<Entry> entries_;
};

}  // namespace tarnwel
