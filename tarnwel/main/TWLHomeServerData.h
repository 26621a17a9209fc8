#pragma once
// What the home screens learn from the payment service and keep for the other screens,
// in one place for the live home and the older home: the help pages and the service
// phone, the operator's notices, the newer-client offer with its alert, the activity
// picture shown at start-up, the partner stock entry's permission, and the device
// position and microphone permission every request and the card reader need.
#include "kit/gfx/Image.h"
#include "tarnwel/models/TWLNoticeStore.h"
#include "tarnwel/service/XRURLResponse.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Alert;
class Button;
class HttpClient;
class Label;
class View;
}  // namespace kit

namespace tarnwel {

class TWLInterfaceViewController;
class TWLPageNavigation;
class TWLReplyHandling;

// The newer-client alert.
inline constexpr int kTWLUpdateAlertTag = 2000000;

namespace home {

// ---- The start-up requests.

// Shows the screen's wait view "请稍等..." and asks for the activity picture.
void requestActivePictures(TWLInterfaceViewController& screen);
// Shows the screen's wait view "请稍等" and asks whether a newer client exists, then
// for the help pages.
void requestClientUpdateAndHelpInfo(TWLInterfaceViewController& screen);

// A service tile: faded to the alpha while pressed, opaque again when let go; a tap
// hands its tag to the screen's page dispatcher.
void setTilePressActions(kit::Button& tile, double pressedAlpha, std::weak_ptr<TWLPageNavigation> pages);

// ---- Reading a reply's "data" JSON.

// The reply's "data" element parsed; nothing when it is not a JSON object.
std::optional<nlohmann::json> replyData(const XRURLResponse& reply);
// The member of an object as text: texts as they are, numbers and booleans written
// out; "" when absent or of any other kind.
std::string text(const nlohmann::json& object, const char* key);
// The member is there and not null.
bool has(const nlohmann::json& object, const char* key);
// An array member, or an empty array.
nlohmann::json arrayMember(const nlohmann::json& object, const char* key);
// An object member, or an empty object.
nlohmann::json objectMember(const nlohmann::json& object, const char* key);
// The leading integer of a text; 0 when there is none or it does not fit.
int leadingInteger(const std::string& value);

// Every label inside the view, at any depth (alerts restyle their texts this way).
void forEachLabel(kit::View& view, const std::function<void(kit::Label&)>& action);

// ---- Replies kept in user defaults.

// A "GetUserNote" reply: the help pages it names are merged into the stored list (an
// id already stored gets the new address, the others stay), and when its help version
// differs from the stored one the service phone becomes the reply's, or the
// white-label default when it names none; the reply's version is stored (none: the
// stored one is removed).
enum class HelpListReplies {
  // The home counts only a "0000" reply: an error reply or a lost answer changes
  // nothing, so a service phone once given is not dropped for a failed request.
  SuccessOnly,
  // The older home counts every reply: one without a list keeps the pages, puts the
  // white-label phone back and removes the help version.
  Every,
};
void storeHelpList(const XRURLResponse& reply, HelpListReplies replies);

// The notices of a "GetPublicNotice" reply added to the notice store, each new one in
// turn at the front; answers the ones added. A reply that is not "0000" adds none and
// shows the toast "获取消息列表失败！" with its description.
std::vector<TWLNotice> receiveNotices(const TWLReplyHandling& state, const XRURLResponse& reply);

// A "WhetherAccessToFunction" reply read into the partner stock entry's permission:
// "1" allows, a missing, empty or "0" flag forbids, any other flag keeps it. A reply
// that is not "0000" shows its description as a toast, keeps it and answers false.
bool readStockEntryAuthority(const TWLReplyHandling& state, const XRURLResponse& reply, bool& authority);

// ---- The newer-client offer.

// The alert of a "ClientUpdate2" reply announcing a newer client (versions compare
// number by number). "确定" opens the stored update address; a forced update has no
// second button and comes back after every dismissal.
class TWLUpdateOffer final {
public:
  TWLUpdateOffer() = default;
  ~TWLUpdateOffer();
  TWLUpdateOffer(const TWLUpdateOffer&) = delete;
  TWLUpdateOffer& operator=(const TWLUpdateOffer&) = delete;

  // Reads a successful reply: when it announces a newer client, stores its update
  // address and shows the alert (replacing one still on screen). Answers whether it did.
  bool offer(const XRURLResponse& reply);
  // A forced update once announced stays forced.
  bool isMustUpdateApp() const { return *mustUpdate_; }
  const std::shared_ptr<kit::Alert>& alert() const { return alert_; }
  // Shows the alert again when the update is forced and the alert is not on screen.
  void showAgainIfForced();

private:
  std::shared_ptr<bool> mustUpdate_ = std::make_shared<bool>(false);
  std::shared_ptr<kit::Alert> alert_;
};

// ---- The activity picture.

// The picture named by a "GetActivePictures" reply: its address and its name.
struct TWLActivePictureName {
  std::string address;
  std::string name;
  // The first entry carries both keys (either may still be empty text).
  bool named = false;
};

// What a "GetActivePictures" reply names: nothing when its list is missing or empty;
// otherwise the first entry, whose address or name may be empty or missing (read as "").
std::optional<TWLActivePictureName> namedActivePicture(const XRURLResponse& reply);

// Pictures by address, over HTTP(S), trusting the payment service's CA bundle (the
// pictures come from the service).
class TWLPictureClient final {
public:
  TWLPictureClient();
  ~TWLPictureClient();
  TWLPictureClient(const TWLPictureClient&) = delete;
  TWLPictureClient& operator=(const TWLPictureClient&) = delete;

  // The completion runs on the main thread with the bytes, or nothing when none came.
  void fetch(const std::string& address, std::function<void(std::optional<std::string>)> completion);

private:
  std::unique_ptr<kit::HttpClient> client_;
};

// Shows the activity picture over a screen's view for three seconds, then slides it
// out to the left, switching the view's touches off meanwhile. The picture is kept in
// the folder "ActivePic" of the library folder, one file per name; a new name replaces
// every kept picture and is fetched without blocking. A picture that cannot be fetched
// shows as an empty layer. Answers false, showing nothing, for a name that cannot be
// a file name or a kept file that cannot be read; otherwise `gone` runs once the
// picture has slid away (nothing runs once the view is gone).
bool showActivePicture(TWLPictureClient& client, const std::shared_ptr<kit::View>& view,
                       const TWLActivePictureName& picture, std::function<void()> gone);

// Decodes picture bytes (PNG or JPEG).
std::optional<kit::Image> decodePicture(const std::string& bytes);

// ---- Device state.

// Location denied: stores "0" as both coordinates; otherwise starts the updates.
void updateLocationInfo();
// Starts the position updates; each update stores the last position's coordinates.
void startUpdatingLocation();
// Asks for the microphone (the audio-jack card reader records); `answered` runs with
// the answer.
void isMicrophoneAvailable(std::function<void(bool granted)> answered = {});

}  // namespace home
}  // namespace tarnwel
