#pragma once
// A page as the page host reads it from its HTML: its text, links, declared script
// results and dialogs (see PageHost.h for what a page declares). Kept apart from the host
// so the reader of outside pages can be tried on its own.
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// A page's content as the host read it from its HTML.
struct HostedPage {
  struct Item {
    std::string text;
    std::string link{};  // set for a link: its address, resolved against the page's
  };
  struct ScriptResult {
    std::string prefix;
    std::string result;
  };
  struct Dialog {
    std::string kind;  // "alert", "confirm" or "prompt"
    std::string message;
    std::string defaultText{};
  };
  std::string title{};
  std::vector<Item> items{};
  std::vector<ScriptResult> results{};
  std::vector<Dialog> dialogs{};

  // Reads the HTML of a page at pageUrl (links are resolved against it).
  static HostedPage parse(std::string_view html, std::string_view pageUrl);
};

// An address made absolute against the page it appears on ("/a", "b.html", "?q", full
// addresses and other schemes as they are).
std::string resolvePageAddress(std::string_view base, std::string_view ref);
// "http://host:port" of an address; empty when it has none.
std::string pageOrigin(std::string_view url);

}  // namespace kit
