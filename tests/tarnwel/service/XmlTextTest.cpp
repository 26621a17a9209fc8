#include "tarnwel/service/XmlText.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwel {
namespace {

// The escaping written out byte by byte, to hold the writer's faster scan against.
std::string escapedByteByByte(std::string_view text, bool quote) {
  std::string out;
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"' && quote) {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

TEST(XmlText, EveryByteToEscapeIsFoundWhereverItStands) {
  // Values of every length up to a few times the eight bytes looked at together, with
  // one or two bytes to escape at every place (and UTF-8 around them).
  for (char special : {'&', '<', '>', '"'}) {
    for (size_t length = 0; length <= 26; ++length) {
      for (size_t at = 0; at <= length; ++at) {
        std::string text(length, 'a');
        for (size_t i = 0; i < length; i += 5) text[i] = '7';
        if (at < length) text[at] = special;
        if (length > 3 && at + 2 < length) text[length - 1] = special;
        const std::string value = "中" + text + "x";
        for (bool quote : {false, true}) {
          std::string out = "[";
          if (quote) {
            appendEscapedAttribute(out, value);
          } else {
            appendEscapedText(out, value);
          }
          EXPECT_EQ(out, "[" + escapedByteByByte(value, quote)) << value << (quote ? " (attribute)" : " (text)");
        }
      }
    }
  }
}

TEST(XmlText, TheWriterEscapesTextAndAttributesAsTheServiceReadsThem) {
  XmlWriter xml;
  xml.open("VxPay").attribute("application", "A\"<&>.Req").element("address", "A<B>&C \"q\"").element("empty", "");
  EXPECT_EQ(xml.close().take(), "<VxPay application=\"A&quot;&lt;&amp;&gt;.Req\"><address>A&lt;B&gt;&amp;C \"q\"</address>"
                                "<empty></empty></VxPay>");
}

}  // namespace
}  // namespace tarnwel
