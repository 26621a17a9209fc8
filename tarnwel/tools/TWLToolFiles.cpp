// TWLTool's files in the temporary folder, guide flags, help pages, white-label
// settings, dialling and the "coming soon" notice.
#include "kit/core/Bundle.h"
#include "kit/core/Defaults.h"
#include "kit/core/Directories.h"
#include "kit/core/Files.h"
#include "kit/core/Json.h"
#include "kit/core/JsonValue.h"
#include "kit/core/PropertyList.h"
#include "kit/core/Runtime.h"
#include "kit/core/Text.h"
#include "kit/core/Timer.h"
#include "kit/device/DeviceServices.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/tools/TWLTool.h"

#include <cmath>

namespace tarnwel {

namespace {

kit::Runtime& runtime() { return kit::Runtime::current(); }

// A plain file name: no folder part, nothing that leads out of the folder.
bool isPlainFileName(std::string_view name) {
  // The backslash is refused too because it separates folders on Windows, and a NUL because a C
  // string would end there and name another file. "a.jpg" passes; "a/b.jpg" and ".." do not.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Joins without checking, so a name that comes from a caller must pass isPlainFileName first; the
// mobile history uses a constant name.
std::filesystem::path temporaryFile(std::string_view name) {
  return runtime().directories().temporary() / std::string(name);
}

// The folder "app" of the temporary folder, made when missing; nothing when it cannot be.
std::optional<std::filesystem::path> textFolder() {
  std::filesystem::path folder = runtime().directories().temporary() / "app";
  // The error_code overloads report failure through ec instead of throwing.
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return folder;
  ServiceContext::current().log("create dir begin!");
  // create_directories also returns false when the folder already exists, for instance when it was
  // made since the test above, so only a folder still absent counts as failure.
  if (!std::filesystem::create_directories(folder, ec) && !std::filesystem::is_directory(folder, ec)) {
    ServiceContext::current().log("create dir error!");
    return std::nullopt;
  }
  return folder;
}

// The guide name followed by the user's mobile number. With no user (or no number) the
// key is the guide name alone: nothing says what an absent number adds.
std::string guideKey(std::string_view guide) {
  // The key is worked out at each call, so a flag belongs to whoever is signed in at that moment.
  // Changing a guide name or the order of the parts would orphan the flags already stored.
  std::string key(guide);
  if (const Dictionary* info = TWLTool::fetchUserInfo()) {
    auto it = info->find("mobileNo");
    if (it != info->end()) key += it->second;
  }
  return key;
}

// Only 1 counts as shown; saveGuideShown writes 1 for true and 0 for false.
bool guideShown(std::string_view guide) { return runtime().defaults().integer(guideKey(guide)) == 1; }

void saveGuideShown(std::string_view guide, bool shown) {
  kit::Defaults& defaults = runtime().defaults();
  defaults.setInteger(guideKey(guide), shown ? 1 : 0);
  defaults.synchronize();
}

// Picks the guide by card type, so each of the three types keeps its own flag: "02", for example,
// leads to "TransferCardGuide".
std::string_view bankCardGuide(std::string_view cardType) {
  if (cardType == kTWLBankCardTypeWithDrawal) return kTWLWithdrawalGuideMap;
  if (cardType == kTWLBankCardTypeTransfer) return kTWLTransferGuideMap;
  if (cardType == kTWLBankCardTypeCreditCard) return kTWLCreditCardGuideMap;
  return "";
}

}  // namespace

std::vector<std::string> TWLTool::fetchMobileHistory() {
  std::filesystem::path file = temporaryFile(kTWLMobileFile);
  std::error_code ec;
  // A history that was never saved is an ordinary case, so it returns here before anything can be
  // logged as an error.
  if (!std::filesystem::exists(file, ec)) return {};
  std::string error;
  std::optional<std::string> text = kit::readFile(file, &error);
  std::optional<nlohmann::json> list;
  // Reading and parsing share one error text, and parsing is skipped when the read failed, so the
  // log below carries the reason from the step that went wrong.
  if (text) list = kit::parsePropertyList(*text, &error);
  std::vector<std::string> numbers;
  if (list && list->is_array()) {
    // Entries that are not strings are skipped without a log line; the rest keep their order.
    for (const auto& value : *list)
      if (value.is_string()) numbers.push_back(value.get<std::string>());
  } else if (list) {
    error = "the mobile history holds no list";
  }
  if (!error.empty()) ServiceContext::current().log("err:" + error);
  return numbers;
}

bool TWLTool::saveMobileHistory(const std::vector<std::string>& numbers) {
  // The vector becomes a JSON array, the one shape fetchMobileHistory accepts, and an empty vector
  // becomes an empty array.
  std::optional<std::string> text = kit::writePropertyList(nlohmann::json(numbers));
  // When the list cannot be turned into text the write is not attempted, and the earlier history
  // stays in place.
  return text && kit::writeFileAtomically(temporaryFile(kTWLMobileFile), *text);
}

bool TWLTool::saveImageToTempDirectory(const kit::Image& image, std::string_view fileName) {
  if (!isPlainFileName(fileName) || image.isEmpty()) return false;
  kit::Bytes jpeg = kit::encodeJpeg(image, 0.4);
  // An encoding failure stops here, before a file already kept under this name could be replaced
  // by an empty one.
  if (jpeg.empty()) return false;
  // The cast only views the JPEG bytes as characters; the view borrows from jpeg, which lives
  // until the write has returned.
  return kit::writeFileAtomically(temporaryFile(fileName),
                                  std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
}

std::optional<kit::Image> TWLTool::getImageFromTempDirectory(std::string_view fileName) {
  if (!isPlainFileName(fileName)) return std::nullopt;
  std::optional<std::string> data = kit::readFile(temporaryFile(fileName));
  if (!data) return std::nullopt;
  return kit::decodeImage(std::span(reinterpret_cast<const uint8_t*>(data->data()), data->size()));
}

kit::Image TWLTool::resizeImage(const kit::Image& image, double width) {
  // Past this point the picture has content, so the divisions below work on real side lengths.
  if (image.isEmpty()) return {};
  if (width < 0) width = 300;
  // In points, as the picture is shown.
  double w = image.size().width;
  double h = image.size().height;
  // Each factor is the shrink its side would need, and 1 when it already fits, so nothing is
  // enlarged. For 1200 by 800 points and a width of 300 they are 0.25 and 0.375; the larger is
  // used and gives 450 by 300. For 200 by 1000 the first factor is 1, and the size stays.
  double fw = w > width ? width / w : 1;
  double fh = h > width ? width / h : 1;
  // Only the shorter side is brought down to the width.
  double factor = std::max(fw, fh);
  // Drawn into a new bitmap of one pixel per point: the result has scale 1, whatever the
  // scale of the picture given.
  int newWidth = std::max(1, static_cast<int>(std::lround(w * factor)));
  // Rounding could bring a very thin picture, or a width of 0, down to no pixels, so each side
  // keeps at least one.
  int newHeight = std::max(1, static_cast<int>(std::lround(h * factor)));
  // The given picture is returned only when its pixels already match and its scale is 1. One of
  // 200 by 100 pixels at scale 2 measures 100 by 50 points, so it is redrawn at 100 by 50 pixels
  // even when no shrinking is needed.
  if (newWidth == image.width() && newHeight == image.height() && image.scale() == 1) return image;
  return image.resized(newWidth, newHeight).withScale(1);
}

std::string TWLTool::fetchContentFromFile(std::string_view fileName) {
  if (!isPlainFileName(fileName)) return "";
  // textFolder makes the folder when it is missing, so even a read can create it.
  std::optional<std::filesystem::path> folder = textFolder();
  if (!folder) return "";
  std::optional<std::string> text = kit::readFile(*folder / std::string(fileName));
  // Bytes that are not UTF-8 are treated like an unreadable file, so callers receive valid text or
  // "". An empty file gives "" as well and cannot be told apart from a failure.
  if (!text || !kit::isValidUtf8(*text)) return "";
  return *text;
}

bool TWLTool::writeTextFile(std::string_view text, std::string_view fileName) {
  if (!isPlainFileName(fileName)) return false;
  std::optional<std::filesystem::path> folder = textFolder();
  if (!folder) return false;
  bool ok = kit::writeFileAtomically(*folder / std::string(fileName), text);
  // Logs the outcome of the write alone; a refused name has already returned without a line.
  ServiceContext::current().log(ok ? "OK saving file" : "Error saving file");
  return ok;
}

std::string TWLTool::dataFilePath(std::string_view fileName) {
  // Only builds the path; the file is neither created nor looked for.
  return (runtime().directories().documents() / std::string(fileName)).string();
}

bool TWLTool::fetchProductGuideMapShown() { return guideShown(kTWLProductGuideMap); }
void TWLTool::saveProductGuideMapShown(bool shown) { saveGuideShown(kTWLProductGuideMap, shown); }
bool TWLTool::fetchCardSwipingGuideMapShown() { return guideShown(kTWLCardSwipingGuideMap); }
void TWLTool::saveCardSwipingGuideMapShown(bool shown) { saveGuideShown(kTWLCardSwipingGuideMap, shown); }
bool TWLTool::fetchAutoCardBindGuideMapShown() { return guideShown(kTWLAutoCardBindGuideMap); }
void TWLTool::saveAutoCardBindGuideMapShown(bool shown) { saveGuideShown(kTWLAutoCardBindGuideMap, shown); }
bool TWLTool::fetchBankCardBindGuideMapShownWithType(std::string_view cardType) {
  return guideShown(bankCardGuide(cardType));
}
void TWLTool::saveBankCardBindGuideMapShownWithType(std::string_view cardType, bool shown) {
  saveGuideShown(bankCardGuide(cardType), shown);
}

std::optional<std::string> TWLTool::fetchUserInstruction(std::string_view id) {
  nlohmann::json list = runtime().defaults().dictionary(kTWLHelpInfoList);
  // The reference may point into list, so list has to stay a named local while address is in use.
  const nlohmann::json& address = kit::jsonvalue::field(list, id);
  if (!address.is_string()) return std::nullopt;
  return kit::jsonvalue::text(address);
}

std::optional<nlohmann::json> TWLTool::dicPlist() {
  std::optional<nlohmann::json> settings = runtime().bundle().plist("OEM");
  // Requiring an object here lets callers look up keys without checking the shape again.
  if (!settings || !settings->is_object()) return std::nullopt;
  ServiceContext::current().log("dataPlist===" + kit::dumpJson(*settings));
  return settings;
}

std::string TWLTool::whiteLabelText(const char* key) {
  // Goes through dicPlist at each call, so every text fetched reads the resource again and writes
  // the whole settings to the log.
  std::optional<nlohmann::json> settings = dicPlist();
  if (!settings) return "";
  auto it = settings->find(key);
  // A value of another type, such as a number, counts as absent, since get would throw on it.
  return it != settings->end() && it->is_string() ? it->get<std::string>() : "";
}

bool TWLTool::callHotLine() { return sendCall(runtime().defaults().string(kTWLServicePhone)); }

bool TWLTool::sendCall(std::string_view number) {
  // An absent stored number arrives from callHotLine as empty text and ends here too, as does a
  // process without device services.
  if (number.empty() || !kit::DeviceServices::exists()) return false;
  return kit::DeviceServices::current().urlOpener().openUrl("tel:" + std::string(number));
}

void TWLTool::showTipDevelopingView() {
  if (!kit::UiContext::exists()) return;
  std::shared_ptr<kit::Window> window = kit::UiContext::current().keyWindow();
  if (!window) return;
  // Both frames are measured from the profile's screen size, not from the window. On a screen of
  // 320 by 480 the picture's corner falls at 25, 127.
  kit::Size screen = kit::UiContext::current().profile().size;
  auto cover = kit::View::make({0, 0, screen.width, screen.height});
  cover->setBackgroundColor(kit::Color::black());
  cover->setAlpha(0.7);
  auto picture = kit::ImageView::make({(screen.width - 270) / 2, (screen.height - 226) / 2, 270, 226},
                                      "common_tip_developing");
  window->overlay()->addSubview(cover);
  // Added after the cover and beside it, not inside it, so the alpha of 0.7 is set on the cover
  // alone.
  window->overlay()->addSubview(picture);
  // The timer holds weak references so that it does not keep the views alive; if they are gone
  // after the second, lock gives null and nothing is removed. Two calls in quick succession add
  // two pairs, and each timer removes its own.
  std::weak_ptr<kit::View> weakCover = cover, weakPicture = picture;
  kit::Timer::singleShot(kit::seconds(1.0), [weakCover, weakPicture] {
    if (auto v = weakCover.lock()) v->removeFromSuperview();
    if (auto v = weakPicture.lock()) v->removeFromSuperview();
  });
}

}  // namespace tarnwel
