#include "tarnwel/main/TWLHomeServerData.h"

#include "kit/core/Defaults.h"
#include "kit/core/Directories.h"
#include "kit/core/Files.h"
#include "kit/core/Json.h"
#include "kit/core/JsonValue.h"
#include "kit/core/Runtime.h"
#include "kit/device/DeviceServices.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/Ui.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/screen/TWLInterfaceViewController.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/service/RequestCatalogue.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLConnectionTool.h"
#include "tarnwel/service/TWLReplyHandling.h"
#include "tarnwel/tools/TWLClientUpdate.h"
#include "tarnwel/tools/TWLTool.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <span>
#include <system_error>

namespace tarnwel::home {

namespace {

constexpr const char* kActivePicFolder = "ActivePic";

kit::Defaults& defaults() { return kit::Runtime::current().defaults(); }

// A notice of a reply as the notice store keeps it: texts (nulls dropped, numbers and
// nested values written out as text).
TWLNotice storableNotice(const nlohmann::json& notice) {
  return textDictionary(notice);
}

// A name the server gave a picture, usable as one file name in the cache folder (the
// empty name too: its file is ".png").
bool isPlainFileName(const std::string& name) {
  return name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

void forEachLabel(kit::View& view, const std::function<void(kit::Label&)>& action) {
  for (const auto& subview : view.subviews()) {
    if (auto* label = dynamic_cast<kit::Label*>(subview.get())) action(*label);
    forEachLabel(*subview, action);
  }
}

// ---- The start-up requests.

void requestActivePictures(TWLInterfaceViewController& screen) {
  screen.showWaitView("请稍等...");
  screen.interface().getActivePictures(Fields{{"application", "GetActivePictures"}, {"flag", "activePic"}});
}

void requestClientUpdateAndHelpInfo(TWLInterfaceViewController& screen) {
  screen.showWaitView("请稍等");
  screen.interface().clientUpdate();
  screen.interface().getUserNote();
}

void setTilePressActions(kit::Button& tile, double pressedAlpha, std::weak_ptr<TWLPageNavigation> pages) {
  tile.onTouchDown = [pressedAlpha](kit::Button& button) { button.setAlpha(pressedAlpha); };
  tile.onTouchUpOutside = [](kit::Button& button) { button.setAlpha(1.0); };
  tile.onTap = [pages](kit::Button& button) {
    button.setAlpha(1.0);
    if (auto screen = pages.lock()) screen->navigateToPage(button.tag());
  };
}

// ---- Reading a reply's "data" JSON.

std::optional<nlohmann::json> replyData(const XRURLResponse& reply) {
  auto data = kit::parseJson(reply.value("data"));
  if (!data || !data->is_object()) return std::nullopt;
  return data;
}

std::string text(const nlohmann::json& object, const char* key) {
  const nlohmann::json& value = kit::jsonvalue::field(object, key);
  return value.is_array() || value.is_object() ? "" : kit::jsonvalue::anyText(value);
}

bool has(const nlohmann::json& object, const char* key) {
  return object.is_object() && object.contains(key) && !object.at(key).is_null();
}

nlohmann::json arrayMember(const nlohmann::json& object, const char* key) {
  if (object.is_object()) {
    auto it = object.find(key);
    if (it != object.end() && it->is_array()) return *it;
  }
  return nlohmann::json::array();
}

nlohmann::json objectMember(const nlohmann::json& object, const char* key) {
  if (object.is_object()) {
    auto it = object.find(key);
    if (it != object.end() && it->is_object()) return *it;
  }
  return nlohmann::json::object();
}

int leadingInteger(const std::string& value) {
  size_t start = value.find_first_not_of(" \t");
  if (start == std::string::npos) return 0;
  if (value[start] == '+') ++start;
  int number = 0;
  auto [end, error] = std::from_chars(value.data() + start, value.data() + value.size(), number);
  (void)end;
  return error == std::errc() ? number : 0;
}

// ---- Replies kept in user defaults.

void storeHelpList(const XRURLResponse& reply, HelpListReplies replies) {
  std::optional<nlohmann::json> data;
  if (replies == HelpListReplies::SuccessOnly) {
    // An error reply names no pages: the stored pages, phone and version stay.
    if (reply.value("respCode") != "0000") return;
    data = replyData(reply);
    if (!data) return;
  } else {
    // Every reply counts; one without a list (an error, a lost answer) has no version
    // either, so the phone goes back to the default and the version is forgotten.
    data = replyData(reply);
    if (!data) data = nlohmann::json::object();
  }
  kit::Defaults& store = defaults();
  nlohmann::json help = store.dictionary(kTWLHelpInfoList);
  if (!help.is_object()) help = nlohmann::json::object();
  for (const auto& page : arrayMember(*data, "resultBean"))
    if (has(page, "paramId")) help[text(page, "paramId")] = text(page, "insUrl");
  store.setDictionary(kTWLHelpInfoList, help);

  const nlohmann::json summary = objectMember(*data, "summary");
  const bool hasVersion = has(summary, "version");
  const std::string version = text(summary, "version");
  // A version missing on either side counts as a change.
  if (!hasVersion || !store.has(kTWLHelpInfoVersion) || version != store.string(kTWLHelpInfoVersion)) {
    std::string phone = text(summary, "appPhone");
    if (phone.empty()) phone = TWLTool::whiteLabelText(kTWLDefaultServicePhone);
    store.setString(kTWLServicePhone, phone);
  }
  if (hasVersion)
    store.setString(kTWLHelpInfoVersion, version);
  else
    store.remove(kTWLHelpInfoVersion);
  store.synchronize();
}

std::vector<TWLNotice> receiveNotices(const TWLReplyHandling& state, const XRURLResponse& reply) {
  if (state.respCode() != "0000") {
    showToast("获取消息列表失败！" + state.respDesc());
    return {};
  }
  auto data = replyData(reply);
  std::vector<TWLNotice> received;
  if (data)
    for (const auto& notice : arrayMember(*data, "resultBean"))
      if (notice.is_object()) received.push_back(storableNotice(notice));
  // Each new notice goes to the front; one copy is kept per code.
  return TWLNoticeStore::addNotices(received, TWLNoticeStore::Placement::Front);
}

bool readStockEntryAuthority(const TWLReplyHandling& state, const XRURLResponse& reply, bool& authority) {
  if (state.respCode() != "0000") {
    showToast(state.respDesc());
    return false;
  }
  auto data = replyData(reply);
  const std::string flag = data ? text(objectMember(*data, "resultBean"), "gpFlag") : "";
  if (flag.empty() || flag == "0") authority = false;
  if (flag == "1") authority = true;
  return true;
}

// ---- The newer-client offer.

TWLUpdateOffer::~TWLUpdateOffer() {
  // The alert may outlive its owner on the window; it no longer comes back.
  if (alert_) alert_->onDismiss = nullptr;
}

bool TWLUpdateOffer::offer(const XRURLResponse& reply) {
  auto update = parseClientUpdate(reply);
  // Versions compare number by number: "2.10.0" is newer than "2.9.9".
  if (!update || !isNewerVersion(update->version, kTWLClientVersion)) return false;

  if (update->must == "y") *mustUpdate_ = true;
  defaults().setString(kTWLUpdateUrl, update->updateUrl);
  defaults().synchronize();

  std::string message = "更新说明";
  for (const auto& line : update->updateContents) message += "\n" + line;

  // A newer offer replaces one still on screen.
  if (alert_) {
    alert_->onDismiss = nullptr;
    if (alert_->isShowing()) alert_->dismiss(0);
  }
  const std::string title = "已发现新版本，请更新";
  auto alert = kit::Alert::make(title, message);
  alert->addButton("确定", kit::DialogButtonStyle::Default, [] {
    if (kit::DeviceServices::exists())
      kit::DeviceServices::current().urlOpener().openUrl(defaults().string(kTWLUpdateUrl));
  });
  // The second button goes by this offer's own "must"; once an update was forced, the
  // alert still comes back after every dismissal.
  if (update->must != "y") alert->addButton("以后再说");
  forEachLabel(*alert, [&title](kit::Label& label) {
    if (label.text() != title) label.setTextAlignment(kit::TextAlignment::Left);
  });
  alert->setTag(kTWLUpdateAlertTag);
  std::weak_ptr<bool> must = mustUpdate_;
  std::weak_ptr<kit::Alert> weakAlert = alert;
  alert->onDismiss = [must, weakAlert](int) {
    auto forced = must.lock();
    auto shown = weakAlert.lock();
    if (forced && *forced && shown && !shown->isShowing()) shown->show();
  };
  alert_ = alert;
  alert->show();
  return true;
}

void TWLUpdateOffer::showAgainIfForced() {
  if (*mustUpdate_ && alert_ && !alert_->isShowing()) alert_->show();
}

// ---- The activity picture.

std::optional<TWLActivePictureName> namedActivePicture(const XRURLResponse& reply) {
  auto data = replyData(reply);
  if (!data) return std::nullopt;
  const nlohmann::json pictures = arrayMember(*data, "resultBean");
  if (pictures.empty()) return std::nullopt;
  const nlohmann::json& first = pictures.front();
  return TWLActivePictureName{text(first, "goodpic"), text(first, "goodname"),
                              has(first, "goodpic") && has(first, "goodname")};
}

std::optional<kit::Image> decodePicture(const std::string& bytes) {
  return kit::decodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

namespace {

void presentActivePicture(const std::shared_ptr<kit::View>& view, std::optional<kit::Image> picture,
                          std::function<void()> gone);

// The picture is shown for its three seconds once the launch picture has gone: under
// it, nobody would see it.
void presentActivePictureWhenSeen(const std::shared_ptr<kit::View>& view, std::optional<kit::Image> picture,
                                  std::function<void()> gone) {
  if (!TWLScreenRegistry::exists()) return presentActivePicture(view, std::move(picture), std::move(gone));
  std::weak_ptr<kit::View> weakView = view;
  TWLScreenRegistry::current().whenLaunchShown(
      [weakView, picture = std::move(picture), gone = std::move(gone)]() mutable {
        if (auto still = weakView.lock()) presentActivePicture(still, std::move(picture), std::move(gone));
      });
}

void presentActivePicture(const std::shared_ptr<kit::View>& view, std::optional<kit::Image> picture,
                          std::function<void()> gone) {
  const kit::Size screen = kit::UiContext::current().profile().size;
  auto layer = kit::ImageView::make(view->frame());
  if (picture) layer->setImage(kit::ImageRef(std::move(*picture)));
  view->addSubview(layer);
  view->setUserInteractionEnabled(false);
  std::weak_ptr<kit::ImageView> weakLayer = layer;
  std::weak_ptr<kit::View> weakView = view;
  kit::View::animate(
      kit::seconds(0.4), kit::seconds(3.0), kit::AnimationCurve::EaseIn,
      [weakLayer, screen] {
        if (auto v = weakLayer.lock()) v->setCenter({-screen.width / 2, screen.height / 2});
      },
      [weakView, weakLayer, gone = std::move(gone)](bool) {
        if (auto v = weakLayer.lock()) {
          v->setHidden(true);
          v->removeFromSuperview();
        }
        auto view = weakView.lock();
        if (!view) return;
        view->setUserInteractionEnabled(true);
        if (gone) gone();
      });
}

}  // namespace

bool showActivePicture(TWLPictureClient& client, const std::shared_ptr<kit::View>& view,
                       const TWLActivePictureName& picture, std::function<void()> gone) {
  ServiceContext& context = ServiceContext::current();
  // The name becomes a file name: one that reaches out of the folder is refused.
  if (!isPlainFileName(picture.name)) {
    context.log("activity picture with an unusable name: " + picture.name);
    return false;
  }
  const std::filesystem::path folder = kit::Runtime::current().directories().library() / kActivePicFolder;
  const std::filesystem::path file = folder / (picture.name + ".png");
  std::error_code error;
  if (std::filesystem::exists(file, error)) {
    auto bytes = kit::readFile(file);
    if (!bytes) {
      context.log("activity picture not readable: " + file.string());
      return false;
    }
    if (std::optional<kit::Image> kept = decodePicture(*bytes)) {
      presentActivePictureWhenSeen(view, std::move(kept), std::move(gone));
      return true;
    }
    // A file that is no picture (kept by an older version) is fetched again.
    context.log("activity picture kept is no picture: fetched again");
  }
  // Only the current picture is kept.
  std::filesystem::remove_all(folder, error);
  if (!std::filesystem::create_directories(folder, error) && error)
    context.log("activity picture folder: " + error.message());
  // Fetched off the main thread, not read in place: the screen would not respond for as
  // long as a slow service took, and a service that never answered would hang it. The
  // picture shows when its bytes arrive, for the same three seconds, and the chain goes
  // on after it as before.
  std::weak_ptr<kit::View> weakView = view;
  client.fetch(picture.address, [weakView, file, gone = std::move(gone)](std::optional<std::string> bytes) {
    auto view = weakView.lock();
    if (!view) return;
    std::optional<kit::Image> decoded;
    if (bytes) {
      // Only a picture is kept: a page sent in its place is asked for again next time.
      decoded = decodePicture(*bytes);
      std::string failure;
      if (!decoded)
        ServiceContext::current().log("activity picture not kept: the answer is not a picture");
      else if (!kit::writeFileAtomically(file, *bytes, &failure))
        ServiceContext::current().log("activity picture not kept: " + failure);
    }
    presentActivePictureWhenSeen(view, std::move(decoded), gone);
  });
  return true;
}

TWLPictureClient::TWLPictureClient() = default;
TWLPictureClient::~TWLPictureClient() = default;

void TWLPictureClient::fetch(const std::string& address, std::function<void(std::optional<std::string>)> completion) {
  if (!client_) {
    // The pictures are the payment service's: trusted as its replies are.
    kit::HttpClientOptions options;
    options.caBundle = ServiceContext::current().payment().caBundle;
    client_ = std::make_unique<kit::HttpClient>(options);
  }
  client_->send(kit::HttpRequest::get(address), [completion = std::move(completion)](kit::HttpResponse response) {
    const bool ok = response.ok() && response.status >= 200 && response.status < 300 && !response.body.empty();
    completion(ok ? std::optional<std::string>(std::move(response.body)) : std::nullopt);
  });
}

// ---- Device state.

void updateLocationInfo() {
  if (!kit::DeviceServices::exists()) return;
  if (kit::DeviceServices::current().location().authorisation() == kit::LocationAuthorisation::Denied) {
    defaults().setString(kTWLCurrentLocationLatitude, "0");
    defaults().setString(kTWLCurrentLocationLongitude, "0");
    defaults().synchronize();
    return;
  }
  startUpdatingLocation();
}

void startUpdatingLocation() {
  if (!kit::DeviceServices::exists()) return;
  kit::LocationService& location = kit::DeviceServices::current().location();
  location.onUpdate = [](const std::vector<kit::LocationFix>& fixes) {
    if (fixes.empty()) return;
    char latitude[32], longitude[32];
    std::snprintf(latitude, sizeof latitude, "%f", fixes.back().latitude);
    std::snprintf(longitude, sizeof longitude, "%f", fixes.back().longitude);
    defaults().setString(kTWLCurrentLocationLatitude, latitude);
    defaults().setString(kTWLCurrentLocationLongitude, longitude);
    defaults().synchronize();
  };
  location.startUpdates();
}

void isMicrophoneAvailable(std::function<void(bool granted)> answered) {
  if (!kit::DeviceServices::exists()) return;
  kit::DeviceServices::current().microphone().request([answered = std::move(answered)](bool granted) {
    if (answered) answered(granted);
  });
}

}  // namespace tarnwel::home
