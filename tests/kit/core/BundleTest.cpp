/*
 * Feeds property list text to parsePropertyList and checks the JSON that comes out, then runs
 * Bundle over a temporary folder of small files. The PropertyList tests work on strings, while the
 * fixture writes its files before each test so that a new Bundle finds them by name. One sample
 * text serves both halves: it is parsed directly and also written as Config.plist. A failure is
 * expected as an empty result, with the reason in an out parameter from the parser and on standard
 * error from Bundle.
 */
#include "kit/core/Bundle.h"
#include "kit/core/PropertyList.h"

#include "tests/kit/core/TempFolder.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

using nlohmann::json;

constexpr std::string_view kEveryType = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Example//DTD PLIST 1.0//EN" "http://example.invalid/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>kTWLIPAppName</key>
  <string>钱包 &amp; 卡</string>
  <key>empty</key>
  <string/>
  <key>count</key>
  <integer>-42</integer>
  <key>rate</key>
  <real>0.035</real>
  <key>on</key>
  <true/>
  <key>off</key>
  <false/>
  <key>since</key>
  <date>2026-03-02T01:30:00Z</date>
  <key>blob</key>
  <data>
    SGVs
    bG8=
  </data>
  <key>hosts</key>
  <array>
    <string>a</string>
    <integer>1</integer>
    <dict/>
    <array/>
  </array>
</dict>
</plist>
)";

TEST(PropertyList, EveryTypeBecomesItsJsonCounterpart) {
  auto value = parsePropertyList(kEveryType);
  ASSERT_TRUE(value);
  // Dates and data both stay strings. The date keeps its text, and the data stays base64 with only
  // the line breaks and indentation removed: "SGVs" and "bG8=" join to "SGVsbG8=".
  const json expected = {
      {"kTWLIPAppName", "钱包 & 卡"},
      {"empty", ""},
      {"count", -42},
      {"rate", 0.035},
      {"on", true},
      {"off", false},
      {"since", "2026-03-02T01:30:00Z"},
      {"blob", "SGVsbG8="},
      {"hosts", json::array({"a", 1, json::object(), json::array()})},
  };
  EXPECT_EQ(*value, expected);
}

TEST(PropertyList, MalformedDocumentsGiveNothingAndAReason) {
  // Two rows are well formed and fail on range alone: the 20-digit integer lies below the lowest
  // 64-bit value, about -9.2e18, and 1e999 exceeds the largest double, about 1.8e308.
  const std::pair<const char*, std::string_view> cases[] = {
      {"not XML", "<plist><dict><key>a</key>"},
      {"wrong root", "<dict><key>a</key><string>b</string></dict>"},
      {"empty plist", "<plist></plist>"},
      {"two values", "<plist><string>a</string><string>b</string></plist>"},
      {"key without value", "<plist><dict><key>a</key></dict></plist>"},
      {"value without key", "<plist><dict><string>a</string><string>b</string></dict></plist>"},
      {"bad integer", "<plist><integer>12x</integer></plist>"},
      {"integer out of range", "<plist><integer>-99999999999999999999</integer></plist>"},
      {"bad real", "<plist><real>abc</real></plist>"},
      {"infinite real", "<plist><real>1e999</real></plist>"},
      {"bad base64", "<plist><data>SGV*bG8=</data></plist>"},
      {"unknown element", "<plist><number>1</number></plist>"},
      {"stray text", "<plist><array>oops<string>a</string></array></plist>"},
  };
  for (const auto& [what, xml] : cases) {
    SCOPED_TRACE(what);
    // Declared inside the loop so that a message left by one case cannot satisfy the check of the
    // next.
    std::string error;
    EXPECT_FALSE(parsePropertyList(xml, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(PropertyList, ExternalEntitiesAreNeverRead) {
  testing::TempFolder folder;
  // The file really exists with known content, so a parser that expanded the entity would show
  // these bytes in its result.
  auto outside = folder.write("outside.txt", "private-bytes");
  std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY e SYSTEM \"file://" + outside.string() +
                    "\">]>\n<plist><string>&e;</string></plist>";
  auto value = parsePropertyList(xml);
  // Refusing the document and returning a value without the file's content both pass. Searching
  // the dump covers the whole value, whatever its shape.
  if (value) {
    EXPECT_EQ(value->dump().find("private-bytes"), std::string::npos);
  }
}

class BundleFolder : public ::testing::Test {
protected:
  testing::TempFolder folder;
  void SetUp() override {
    folder.write("Info.plist", R"(<plist><dict>
      <key>CFBundleShortVersionString</key><string>3.2.1</string>
      <key>CFBundleVersion</key><string>321</string>
      <key>CFBundleIdentifier</key><string>com.example.tarnwel</string>
    </dict></plist>)");
    folder.write("Config.plist", kEveryType);
    folder.write("Broken.plist", "<plist><dict><key>a</key>");
    folder.write("cities.json", R"({"021": "上海"})");
    folder.write("bad.json", "{\"021\": ");
    folder.write("images/logo.png", "png");
  }
};

TEST_F(BundleFolder, InfoKeysComeFromInfoPlist) {
  Bundle bundle(folder.path());
  EXPECT_EQ(bundle.version(), "3.2.1");
  EXPECT_EQ(bundle.identifier(), "com.example.tarnwel");
  EXPECT_EQ(bundle.info("CFBundleVersion"), "321");
  EXPECT_TRUE(bundle.info("missing").is_null());
}

TEST_F(BundleFolder, ResourcesAreFoundByNameAndExtensionInsideTheFolderOnly) {
  Bundle bundle(folder.path());
  // Names are taken relative to the bundle's folder and subfolders are not searched, so "logo"
  // alone misses images/logo.png.
  EXPECT_EQ(bundle.path("logo", "png"), std::nullopt);
  EXPECT_EQ(bundle.path("images/logo", "png"), folder / "images/logo.png");
  EXPECT_EQ(bundle.path("cities.json"), folder / "cities.json");
  // This route leaves the folder and comes back to the existing cities.json, so the refusal comes
  // from the route and not from a missing file. The absolute path below is refused likewise.
  EXPECT_EQ(bundle.path("../" + folder.path().filename().string() + "/cities", "json"), std::nullopt);
  EXPECT_EQ(bundle.path((folder / "cities.json").string()), std::nullopt);
  EXPECT_EQ(bundle.path("images"), std::nullopt);  // a folder is not a resource
  EXPECT_EQ(bundle.plist("Config").value()["count"], -42);
  EXPECT_EQ(bundle.json("cities").value()["021"], "上海");
}

TEST_F(BundleFolder, MalformedOrMissingResourcesGiveNothingAndALoggedError) {
  Bundle bundle(folder.path());
  // The unary plus turns each lambda into a plain function pointer. Without it the three closures
  // would have different types and the list could not be deduced.
  for (auto read : {+[](Bundle& b) { return b.plist("Broken"); }, +[](Bundle& b) { return b.json("bad"); },
                    +[](Bundle& b) { return b.plist("Absent"); }}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(read(bundle), std::nullopt);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("kit bundle"), std::string::npos);
  }
}

TEST(Bundle, WithoutInfoPlistTheInfoIsEmpty) {
  testing::TempFolder folder;
  Bundle bundle(folder.path());
  EXPECT_EQ(bundle.version(), "");
  EXPECT_EQ(bundle.identifier(), "");
  EXPECT_EQ(Bundle().path("anything"), std::nullopt);
}

}  // namespace
}  // namespace kit
