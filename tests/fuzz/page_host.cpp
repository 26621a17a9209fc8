// The page host's reader of web pages: the text, links, declared script results and
// dialogs of a page's HTML, and the addresses its links resolve to.
#include "kit/testing/HostedPage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  const kit::HostedPage page = kit::HostedPage::parse(html, "http://127.0.0.1:8080/shop/list.html?page=1");
  for (const auto& item : page.items) {
    if (item.link.empty()) continue;
    (void)kit::resolvePageAddress("http://127.0.0.1:8080/", item.link);
    (void)kit::pageOrigin(item.link);
  }
  return 0;
}
