/*
 * Appends XML straight to a string, keeping no tree. One escaping routine serves both text and
 * attribute values, and the writer builds on it. A start tag is left without its ">" so that
 * attributes can still be added; the next open, element or close call finishes it. The names still
 * open are kept on a stack, so close calls pair up innermost first.
 */
#include "tarnwel/service/XmlText.h"

#include <array>

namespace tarnwel {

namespace {

// Which bytes need an entity: bit 1 in text and attribute values, bit 2 in attribute
// values only.
constexpr std::array<unsigned char, 256> kXmlEscapeClass = [] {
  std::array<unsigned char, 256> table{};
  table['&'] = table['<'] = table['>'] = 1;
  table['"'] = 2;
  return table;
}();

// Runs of bytes that need no entity are copied whole. Eight bytes are looked up at a
// time, and only eight that hold a byte to escape are gone through one by one: most
// values (numbers, names, hexadecimal blocks) hold none.
void appendEscaped(std::string& out, std::string_view text, bool quote) {
  // 3 sets both bits, so a double quote matches in attribute values; 1 lets it through unchanged
  // in text.
  const unsigned char escaped = quote ? 3 : 1;
  // Unsigned, because a UTF-8 byte of 0x80 or above could become a negative table index as a plain
  // char.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  size_t start = 0;
  auto escape = [&](size_t i) {
    if ((kXmlEscapeClass[bytes[i]] & escaped) == 0) return;
    // start marks the first byte not copied yet. For "a<b", i = 1 copies "a", writes the entity
    // and moves start to 2; the append after the loops then copies "b".
    out.append(text.data() + start, i - start);
    switch (text[i]) {
      case '&': out.append("&amp;", 5); break;
      case '<': out.append("&lt;", 4); break;
      case '>': out.append("&gt;", 4); break;
      default: out.append("&quot;", 6); break;
    }
    start = i + 1;
  };
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    const unsigned char* p = bytes + i;
    const unsigned char any = kXmlEscapeClass[p[0]] | kXmlEscapeClass[p[1]] | kXmlEscapeClass[p[2]] |
                              kXmlEscapeClass[p[3]] | kXmlEscapeClass[p[4]] | kXmlEscapeClass[p[5]] |
                              kXmlEscapeClass[p[6]] | kXmlEscapeClass[p[7]];
    // start stays where it is, so one run can stretch over several blocks before it is copied.
    if ((any & escaped) == 0) continue;
    for (size_t k = i; k < i + 8; ++k) escape(k);
  }
  for (; i < size; ++i) escape(i);
  out.append(text.data() + start, size - start);
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void appendEscapedText(std::string& out, std::string_view text) { appendEscaped(out, text, false); }
void appendEscapedAttribute(std::string& out, std::string_view value) { appendEscaped(out, value, true); }

bool isXmlName(std::string_view name) {
  if (name.empty() || !(isLetter(name[0]) || name[0] == '_')) return false;
  for (char c : name)
    if (!(isLetter(c) || isDigit(c) || c == '_' || c == '-' || c == '.')) return false;
  return true;
}

void XmlWriter::endStartTag() {
  if (inStartTag_) {
    out_ += '>';
    inStartTag_ = false;
  }
}

XmlWriter& XmlWriter::open(std::string_view name) {
  endStartTag();
  out_ += '<';
  out_.append(name);
  openNames_.emplace_back(name);
  inStartTag_ = true;
  return *this;
}

XmlWriter& XmlWriter::attribute(std::string_view name, std::string_view value) {
  out_ += ' ';
  out_.append(name);
  out_ += "=\"";
  appendEscapedAttribute(out_, value);
  out_ += '"';
  return *this;
}

XmlWriter& XmlWriter::element(std::string_view name, std::string_view text) {
  endStartTag();
  out_ += '<';
  out_.append(name);
  out_ += '>';
  appendEscapedText(out_, text);
  out_ += "</";
  out_.append(name);
  out_ += '>';
  return *this;
}

XmlWriter& XmlWriter::close() {
  if (openNames_.empty()) return *this;
  endStartTag();
  out_ += "</";
  out_ += openNames_.back();
  out_ += '>';
  openNames_.pop_back();
  return *this;
}

std::string XmlElement::toString() const {
  XmlWriter writer;
  writer.open(name);
  for (const XmlAttribute& attribute : attributes) writer.attribute(attribute.name, attribute.value);
  // The start tag is still unfinished when the text is taken, so its ">" and the end tag are
  // written here; the writer has no call that puts text directly into an open element.
  std::string out = writer.take();
  out += '>';
  appendEscapedText(out, text);
  out += "</" + name + '>';
  return out;
}

}  // namespace tarnwel
