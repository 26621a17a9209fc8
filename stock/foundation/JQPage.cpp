/*
 * Reads a "pager" object into a JQPage. The initialisers are positional and must follow the field
 * order of the struct.
 */
#include "stock/foundation/JQPage.h"

#include "stock/foundation/JQValue.h"

namespace stock {

JQPage JQPage::parseFromResponse(const nlohmann::json& pager) {
  using jqvalue::field;
  using jqvalue::intValue;
  return JQPage{intValue(field(pager, "pageIndex")), intValue(field(pager, "pageSize")),
                intValue(field(pager, "totalPage")), intValue(field(pager, "totalCount"))};
}

}  // namespace stock
