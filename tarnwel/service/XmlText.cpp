#include "tarnwel/service/XmlText.h"

namespace tarnwel {

namespace {

void appendEscaped(std::string& out, std::string_view text, bool quote) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = quote ? "&quot;" : nullptr; break;
      default: break;
    }
    if (!entity) continue;
    out.append(text.substr(start, i - start));
    out.append(entity);
    start = i + 1;
  }
  out.append(text.substr(start));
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

}  // namespace tarnwel
