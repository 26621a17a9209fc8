#pragma once
// The paging state of a list request and of its answer ("pager").
#include <nlohmann/json.hpp>

#include <cstdint>

namespace stock {

struct JQPage {
  int32_t pageIndex = 0;  // counted from 1
  int32_t pageSize = 0;
  int32_t totalPage = 0;
  int32_t totalCount = 0;

  // Page 1 of 15 rows, nothing known of the totals.
  static JQPage defaultPage() { return JQPage{1, 15, 0, 0}; }
  // The four fields of a "pager" object; a missing one reads 0.
  static JQPage parseFromResponse(const nlohmann::json& pager);

  void setFirstPage() { pageIndex = 1; }
  // The next page while there is one.
  void nextPage() {
    if (pageIndex < totalPage) ++pageIndex;
  }
  bool hasMorePages() const { return pageIndex < totalPage; }
  bool isFirstPage() const { return pageIndex == 1; }
  bool isLastPage() const { return pageIndex == totalPage; }
};

}  // namespace stock
