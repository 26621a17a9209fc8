#pragma once
// Writing XML by hand, the way the payment service's documents are written: no
// declaration, no indentation, attribute values in double quotes, "&", "<" and ">"
// escaped in text ('"' too in attribute values), UTF-8 as it is, and an element with
// empty text written as a start tag followed by an end tag.
#include <string>
#include <string_view>
#include <vector>

namespace tarnwel {

void appendEscapedText(std::string& out, std::string_view text);
void appendEscapedAttribute(std::string& out, std::string_view value);
// A name an element or attribute may carry: an ASCII letter or "_" first, then
// letters, digits, "_", "-" or ".".
bool isXmlName(std::string_view name);

// One attribute of an element: name = value.
struct XmlAttribute {
  std::string name;
  std::string value;
  bool operator==(const XmlAttribute&) const = default;
};

// An element made up before it is written: its name, attributes in order and text.
struct XmlElement {
  std::string name;
  std::vector<XmlAttribute> attributes;
  std::string text;
  // Written as XmlWriter writes it.
  std::string toString() const;
};

class XmlWriter final {
public:
  // Opens the element; attributes follow until the first child or text.
  XmlWriter& open(std::string_view name);
  XmlWriter& attribute(std::string_view name, std::string_view value);
  // One child element holding only text.
  XmlWriter& element(std::string_view name, std::string_view text);
  XmlWriter& close();

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }
  void reserve(size_t n) { out_.reserve(n); }

private:
  void endStartTag();

  std::string out_;
  std::vector<std::string> openNames_;
  bool inStartTag_ = false;
};

}  // namespace tarnwel
