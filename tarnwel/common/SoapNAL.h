#pragma once
// Reads a number-location reply: the text of its "getMobileCodeInfoResult" element
// goes to the callback and is shown in the alert "手机号码信息" with the one button
// "确定"; reading stops there. A reply without the element, or one that breaks off
// inside it, shows nothing and calls nothing. One shared reader serves every client:
// shareInstance() makes it on first use and the application's tool context keeps it for
// the application's life; each feed reads from the start, at once.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct _xmlParserCtxt;

namespace tarnwel {

class SoapNAL final {
public:
  using Block = std::function<void(const std::string& result)>;

  // The one reader, made on first use and kept by the application's tool context (a
  // reader of its own for each caller where there is no such context).
  static std::shared_ptr<SoapNAL> shareInstance();

  // Keeps the callback and reads the reply at once.
  void parserSoapXML(std::string_view data, Block block);

  const Block& soapBlock() const { return soapBlock_; }
  void setSoapBlock(Block block) { soapBlock_ = std::move(block); }
  // The result gathered so far; nothing outside a reading.
  const std::optional<std::string>& soapResults() const { return soapResults_; }

private:
  friend struct SoapNALEvents;
  void elementStarted(std::string_view name);
  void characters(std::string_view text);
  void elementEnded(std::string_view name);

  _xmlParserCtxt* xmlParser_ = nullptr;
  std::optional<std::string> soapResults_;
  bool elementFound_ = false;
  Block soapBlock_;
};

}  // namespace tarnwel
