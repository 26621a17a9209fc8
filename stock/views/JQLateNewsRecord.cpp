/*
 * Turns a list of news into the text of one stored record and back, in list order; the keys
 * written and read must stay the same, or kept news is silently lost.
 */
#include "stock/views/JQLateNewsRecord.h"

#include "kit/core/Json.h"
#include "stock/foundation/JQValue.h"

namespace stock {

std::vector<JQLateNewsItem> jqLateNewsOf(std::string_view record) {
  std::vector<JQLateNewsItem> news;
  std::optional<nlohmann::json> read = kit::parseJson(record);
  if (!read) return news;
  const nlohmann::json& items = jqvalue::field(*read, "news");
  if (!items.is_array()) return news;
  for (const nlohmann::json& item : items) {
    std::string message = jqvalue::text(jqvalue::field(item, "message")).value_or("");
    // Skipped here, an entry is gone for good once the list is written back; a missing title only
    // becomes empty.
    if (message.empty()) continue;
    news.push_back({jqvalue::text(jqvalue::field(item, "title")).value_or(""), std::move(message)});
  }
  return news;
}

std::string jqLateNewsRecord(const std::vector<JQLateNewsItem>& news) {
  // Made an array explicitly, so an empty list is written as [] and not null.
  nlohmann::json items = nlohmann::json::array();
  for (const JQLateNewsItem& one : news) items.push_back({{"title", one.title}, {"message", one.message}});
  return kit::dumpJson({{"news", items}});
}

}  // namespace stock
