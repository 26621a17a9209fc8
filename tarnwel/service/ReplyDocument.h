#pragma once
// The payment service's reply document read into a dictionary of strings: the root's
// attributes (".Rsp" removed from `application`), then each child element's text.
#include "tarnwel/service/Fields.h"

#include <optional>
#include <string_view>

namespace tarnwel {

// Nothing when the text is not a well-formed UTF-8 XML document without a document
// type, or its root has no `application` attribute.
std::optional<Dictionary> readReplyDocument(std::string_view reply);

// A JSON reply (the GET variant of the request layer) read the same way: each member of
// the top object, its string as it is and any other value as its JSON text. Nothing
// when the text is no JSON object.
std::optional<Dictionary> readJsonReply(std::string_view reply);

}  // namespace tarnwel
