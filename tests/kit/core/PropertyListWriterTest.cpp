/*
 * Writes JSON values as property list text and parses them back, expecting equal values, then
 * checks that values the format cannot hold give no text at all.
 */
#include "kit/core/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kit {
namespace {

TEST(PropertyListWriterTest, WhatIsWrittenReadsBackTheSame) {
  // The samples aim at places where a round trip can lose something: markup characters in keys and
  // values, empty containers, and 2^63, which is one more than int64_t can hold.
  const nlohmann::json values[] = {
      nlohmann::json::array({nlohmann::json::array({"当面收款", "", "", "main_menu_collection", "0x7cceff", 1000, "0"})}),
      {{"a & <b>", "x > y"}, {"n", -12}, {"r", 0.25}, {"t", true}, {"f", false}, {"big", uint64_t{1} << 63}},
      nlohmann::json::array(),
      nlohmann::json::object(),
      "line\nbreak\ttab",
  };
  for (const auto& value : values) {
    auto text = writePropertyList(value);
    ASSERT_TRUE(text) << value.dump();
    EXPECT_EQ(parsePropertyList(*text), value) << *text;
  }
}

TEST(PropertyListWriterTest, ValuesWithoutAPropertyListFormAreRefused) {
  std::string error;
  EXPECT_FALSE(writePropertyList(nullptr, &error));
  EXPECT_FALSE(error.empty());
  // One null inside an array refuses the whole value, and the error argument may be left out.
  EXPECT_FALSE(writePropertyList(nlohmann::json::array({"ok", nullptr})));
  EXPECT_FALSE(writePropertyList(std::string("bell\x07")));
  EXPECT_FALSE(writePropertyList(std::string("\xff\xfe")));
  EXPECT_FALSE(writePropertyList({{"key\x01", "v"}}));
  EXPECT_FALSE(writePropertyList(std::nan("")));
}

}  // namespace
}  // namespace kit
