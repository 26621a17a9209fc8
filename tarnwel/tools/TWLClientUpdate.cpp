#include "tarnwel/tools/TWLClientUpdate.h"

#include "kit/core/Json.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tarnwel {

namespace {

std::string text(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  if (it == object.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return it->dump();
  return {};
}

std::vector<std::string_view> parts(std::string_view v) {
  std::vector<std::string_view> out;
  while (true) {
    size_t dot = v.find('.');
    out.push_back(v.substr(0, dot));
    if (dot == std::string_view::npos) break;
    v.remove_prefix(dot + 1);
  }
  return out;
}

std::optional<unsigned long long> number(std::string_view part) {
  if (part.empty() || !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); }))
    return std::nullopt;
  unsigned long long value = 0;
  auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
  return value;
}

int compareText(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

std::optional<TWLClientUpdate> parseClientUpdate(const XRURLResponse& reply) {
  auto data = kit::parseJson(reply.value("data"));
  if (!data || !data->is_object()) return std::nullopt;
  TWLClientUpdate update;
  auto summary = data->find("summary");
  if (summary == data->end() || !summary->is_object()) return std::nullopt;
  update.version = text(*summary, "version");
  update.must = text(*summary, "must");
  update.updateUrl = text(*summary, "updateUrl");
  auto beans = data->find("resultBean");
  if (beans != data->end() && beans->is_array())
    for (const auto& bean : *beans) update.updateContents.push_back(text(bean, "updateContent"));
  return update;
}

int compareVersions(std::string_view a, std::string_view b) {
  auto pa = parts(a), pb = parts(b);
  for (size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    // A missing part counts as 0: "2.9" is the same as "2.9.0".
    std::string_view x = i < pa.size() ? pa[i] : "0", y = i < pb.size() ? pb[i] : "0";
    auto nx = number(x), ny = number(y);
    int c = nx && ny ? (*nx == *ny ? 0 : (*nx < *ny ? -1 : 1)) : compareText(x, y);
    if (c != 0) return c;
  }
  return 0;
}

}  // namespace tarnwel
