#pragma once
// The stored form of the news kept for a member (JQLateNews): a JSON object whose "news"
// is a list of {"title", "message"}. Read tolerantly: a record that is not JSON, or an
// entry without its message, holds nothing; a value of another type is absent.
#include <string>
#include <string_view>
#include <vector>

namespace stock {

struct JQLateNewsItem {
  std::string title, message;
};

std::vector<JQLateNewsItem> jqLateNewsOf(std::string_view record);
std::string jqLateNewsRecord(const std::vector<JQLateNewsItem>& news);

}  // namespace stock
