#pragma once
// The chip-card scheme keys and card applications a chip reader needs before it can
// read chip cards. The payment service sends them for the reader's PSAM ("GetPublicKey":
// the reply's data is JSON text with `resultBean`, key objects of `rid`, `keyIndex` and
// `icKeys`, and `resultAic`, application records); they are kept in user defaults, where
// the reader adapters read them and load them entry by entry:
//   kTWLSwiperParameterList  one text per key: "31" + rid + keyIndex + icKeys
//   kTWLSwiperAidList        the resultAic array as it came
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwel {

struct TWLSwiperParameters {
  std::vector<std::string> keys;
  nlohmann::json applications = nlohmann::json::array();

  // The lists of a "GetPublicKey" reply's data. Nothing when the service sent no key:
  // data that is not a JSON object, or a resultBean that is missing, not an array or
  // without a usable key (an object whose rid, keyIndex and icKeys are texts; others
  // are skipped). A missing resultAic gives no applications.
  static std::optional<TWLSwiperParameters> fromReplyData(std::string_view data);

  // Writes both lists to the user defaults, replacing what was there.
  void store() const;
};

// The synchronisation panel's text for a load progress of 0 to 1: "已完成 N%", N the
// progress in percent cut to a whole number (0.999 gives 99), kept within 0 and 100.
std::string loadProgressText(double progress);

}  // namespace tarnwel
