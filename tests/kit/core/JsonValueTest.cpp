#include "kit/core/JsonValue.h"

#include "kit/core/Json.h"

#include <gtest/gtest.h>

#include <limits>

namespace kit {
namespace {

using nlohmann::json;

// Every shape a reply may hold under a key, read by every reader: nothing throws, and a
// value of a type a reader cannot take reads as absent.
TEST(JsonValue, EveryReaderTakesEveryShapeWithoutThrowing) {
  struct Case {
    json value;
    std::optional<std::string> text;
    std::string anyText;
    int64_t longValue;
    bool boolValue;
  };
  const Case cases[] = {
      {"12", "12", "12", 12, true},
      {"12.9", "12.9", "12.9", 12, true},
      {"abc", "abc", "abc", 0, false},
      {"", "", "", 0, false},
      {12, "12", "12", 12, true},
      {-3, "-3", "-3", -3, true},
      {12.0, "12", "12", 12, true},
      {12.5, "12.5", "12.5", 12, true},
      {true, std::nullopt, "true", 1, true},
      {false, std::nullopt, "false", 0, false},
      {nullptr, std::nullopt, "", 0, false},
      {json::array({1, 2}), std::nullopt, "[1,2]", 0, false},
      {json::object({{"a", "b"}}), std::nullopt, R"({"a":"b"})", 0, false},
      {std::numeric_limits<uint64_t>::max(), "18446744073709551615", "18446744073709551615",
       std::numeric_limits<int64_t>::max(), true},
  };
  for (const Case& c : cases) {
    const json object = {{"key", c.value}};
    EXPECT_EQ(jsonvalue::text(c.value), c.text) << c.value.dump();
    EXPECT_EQ(jsonvalue::string(object, "key"), c.text.value_or("")) << c.value.dump();
    EXPECT_EQ(jsonvalue::anyText(c.value), c.anyText) << c.value.dump();
    EXPECT_EQ(jsonvalue::longValue(c.value), c.longValue) << c.value.dump();
    EXPECT_EQ(jsonvalue::boolValue(c.value), c.boolValue) << c.value.dump();
  }
}

// A key looked up in something that is no object, or an index past an array's end (or
// in something that is no array), gives null, which every reader reads as absent.
TEST(JsonValue, FieldsAndElementsOfTheWrongContainerAreNull) {
  const json containers[] = {nullptr, "text", 7, true, json::array({"a"}), json::object({{"other", 1}})};
  for (const json& container : containers) {
    EXPECT_TRUE(jsonvalue::field(container, "key").is_null()) << container.dump();
    EXPECT_EQ(jsonvalue::string(container, "key"), "") << container.dump();
    EXPECT_EQ(jsonvalue::string(jsonvalue::field(container, "outer"), "key"), "") << container.dump();
  }
  const json list = json::array({"first", 2});
  EXPECT_EQ(jsonvalue::text(jsonvalue::element(list, 0)), "first");
  EXPECT_EQ(jsonvalue::text(jsonvalue::element(list, 1)), "2");
  EXPECT_TRUE(jsonvalue::element(list, 2).is_null());
  EXPECT_TRUE(jsonvalue::element(json::object({{"0", 1}}), 0).is_null());
}

// JSON from outside is read within the limits: nested no deeper than kJsonMaxDepth
// arrays and objects, no longer than kJsonMaxBytes. What a string holds is no nesting.
TEST(ParseJson, ReadsOnlyWithinTheDepthAndSizeLimits) {
  auto nested = [](int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
  };
  const std::string longString = "\"" + std::string(kJsonMaxBytes - 2, 'a') + "\"";
  const struct {
    const char* name;
    std::string text;
    bool read;
  } cases[] = {
      {"arrays as deep as the limit", nested(kJsonMaxDepth, "[", "1", "]"), true},
      {"one array deeper", nested(kJsonMaxDepth + 1, "[", "1", "]"), false},
      {"objects as deep as the limit", nested(kJsonMaxDepth, "{\"a\":", "1", "}"), true},
      {"one object deeper", nested(kJsonMaxDepth + 1, "{\"a\":", "1", "}"), false},
      {"a hundred thousand deep", nested(100000, "[", "", "]"), false},
      {"a hundred thousand deep, never closed", std::string(100000, '['), false},
      {"brackets in a string", "[\"" + std::string(1000, '[') + "\"]", true},
      {"an escaped quote keeps the string open", "[\"\\\"" + std::string(1000, '{') + "\"]", true},
      {"an escaped backslash ends before the quote", "[\"\\\\\", " + nested(300, "[", "", "]") + "]", false},
      {"as long as the limit", longString, true},
      {"one byte longer", longString + " ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parseJson(c.text).has_value(), c.read);
  }
}

}  // namespace
}  // namespace kit
