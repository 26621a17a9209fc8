/*
 * Runs the signed-in user's account screens: profile, user detail with the avatar, asset figures
 * and feedback. A screen hands taps to its presenter, which asks an interactor or a wireframe; the
 * interactor calls the API and reports back, and the presenter brings the result to the main queue
 * before a view is touched. The screens share the session's current user, which profile answers
 * replace. An avatar upload without an answer leaves a kept record, which has to be settled
 * against a fresh profile before another picture goes out.
 */
#include "stock/account/JQUserAccount.h"

#include "kit/core/Encoding.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Runtime.h"
#include "kit/device/DeviceServices.h"
#include "kit/device/ImagePicker.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/Toast.h"
#include "kit/ui/Window.h"
#include "stock/account/JQAccountLists.h"
#include "stock/foundation/JQAlertLook.h"
#include "stock/foundation/JQApiRequest.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQValue.h"
#include "stock/screen/JQWebViewController.h"
#include "stock/views/BundleResourceLoader.h"
#include "stock/views/JQImageLoader.h"
#include "stock/views/JQMoneyOutcome.h"

#include <cstdio>

namespace stock {
namespace {

// The token is read from the session each time a request is built, so a request made after a new
// login carries the new token. Without data, as in the profile queries, the builder's data step is
// skipped.
JQApiRequest uaRequest(const std::optional<nlohmann::json>& data = std::nullopt) {
  auto builder = JQApiRequest::newBuilder();
  builder.defaultEnv().tokenEnv(JQSession::sharedInstance().currentToken());
  if (data) builder.data(*data);
  return builder.build();
}

// The identifier serves as both names the resource loader asks for. The cast gives null when the
// loaded screen is not a T, so the wireframes test the result before they wire or push it.
template <class T>
std::shared_ptr<T> uaLoad(const char* identifier) {
  return std::dynamic_pointer_cast<T>(
      BundleResourceLoader::shareInstance().loadViewControllerWithId(identifier, identifier, kUserAccountResources));
}

// The label is already in its parent when it is returned. Callers that place a fixed caption can
// therefore drop the result, while those that fill in a value later keep it.
std::shared_ptr<kit::Label> uaLabel(kit::View& parent, kit::Rect frame, double size, kit::Color color,
                                    std::string text = {}) {
  auto label = kit::Label::make(frame, std::move(text));
  label->setFont(kit::Font::system(size));
  label->setTextColor(color);
  parent.addSubview(label);
  return label;
}

}  // namespace

// The values are matched to the fields of JQUserVO by position, not by name. Reordering the fields
// there without doing the same here can put one text in another's place with no compile error when
// the types agree.
JQUserVO JQUserVO::fromUser(const JQUser& user) {
  return {user.userId, user.memberId, user.nickName, user.mobile, user.avatar, user.availableBalance,
          user.totalAssets, user.realNameAuthed};
}

// Keeps the first three characters and those from the eighth on: "12345678901" becomes
// "123****8901". Shorter texts than seven characters are returned as they are, because substr(7)
// would throw on them; exactly seven, "1234567", gives "123****".
std::string jqMaskedMobile(const std::string& mobile) {
  if (mobile.size() < 7) return mobile;
  return mobile.substr(0, 3) + "****" + mobile.substr(7);
}

// There are sixteen stars whatever the length, so an 18-character number keeps its length and a
// shorter one comes out as 18 as well. Below two characters there is no separate first and last
// one, and the text is returned unchanged.
std::string jqMaskedIdNo(const std::string& idNo) {
  if (idNo.size() < 2) return idNo;
  return idNo.substr(0, 1) + std::string(16, '*') + idNo.substr(idNo.size() - 1);
}

// Splits an amount so that a screen can draw the decimals smaller. The point stays with the whole
// part: a formatted "12.50" gives "12." and "50", and the two labels side by side read as one
// number. If the formatted text has no point, one is added and the decimals are "00".
JQNumber JQNumber::resolveIntoIntegerWithString(const std::string& text) {
  const std::string formatted = jqTwoDecimals(jqLeadingNumber(text));
  const size_t point = formatted.find('.');
  if (point == std::string::npos) return {formatted + ".", "00"};
  return {formatted.substr(0, point) + ".", formatted.substr(point + 1)};
}

// ---- feedback ----

void JQAdviceManger::requestSubmitFeedbackResultWithMobile(const std::string& mobile, const std::string& content,
                                                           JQApiCallback completion) {
  // CallerTells leaves it to the caller to announce an answer that never came. JQAdviceInteractor
  // does that through its unknown-outcome report, so a new caller of this method has to handle
  // replyLost() too.
  api_.post("/feedback", uaRequest(nlohmann::json{{"mobile", mobile}, {"content", content}}), std::move(completion),
            JQLostReply::CallerTells);
}

// Sorts the answer into three reports: taken, outcome unknown, or refused with the message of the
// answer. A lost reply must be told apart from a refusal, since the feedback may have reached the
// server and sending it again could file it twice.
void JQAdviceInteractor::requestSubmitFeedbackWithMobile(const std::string& mobile, const std::string& content) {
  // The request holds its receiver weakly: if the presenter has gone by the time the answer comes,
  // the answer is dropped.
  std::weak_ptr<JQAdvieceInteractorOutput> weak = output;
  // Taken before the request goes out, so the time up to which the feedback may still arrive is
  // counted from the sending and not from the moment the answer was given up.
  const kit::TimePoint sentAt = kit::Runtime::current().now();
  manager->requestSubmitFeedbackResultWithMobile(mobile, content, [weak, sentAt](const JQApiResponse& response) {
    auto out = weak.lock();
    if (!out) return;
    if (response.succeeded()) {
      out->receiveAdviceSuccessFeedback();
    } else if (response.replyLost()) {
      out->receiveAdviceUnknownFeedback(jqMayStillArriveUntil(sentAt));
    } else {
      out->receiveAdviceFailFeedbackWithMessage(response.message);
    }
  });
}

// isBack decides what the button of the next alert does: true leaves the feedback screen, false
// stays on it. Empty content is stopped here with false, so the person can go on typing. Once
// something is sent it is true, which serves both the thank-you and a refusal; only an unknown
// outcome sets it back.
void JQAdvicePresenter::submitUserAdviceWithcMobile(const std::string& mobile, const std::string& content) {
  if (content.empty()) {
    alertWithMessage("请输入您需要反馈的内容");
    isBack = false;
    return;
  }
  if (interactor) interactor->requestSubmitFeedbackWithMobile(mobile, content);
  isBack = true;
}

void JQAdvicePresenter::receiveAdviceSuccessFeedback() { alertWithMessage("感谢您的意见反馈"); }

// A refusal leaves the screen too once it is confirmed, as a thank-you does: the
// message says what happened, and the module's toast has shown it as well.
void JQAdvicePresenter::receiveAdviceFailFeedbackWithMessage(const std::string& message) {
  alertWithMessage(message);
}

void JQAdvicePresenter::receiveAdviceUnknownFeedback(kit::TimePoint until) {
  // On the main queue, where the alert's button reads it: the screen stays.
  std::weak_ptr<JQAdvicePresenter> weak = weak_from_this();
  // Both steps share one main-queue block, with isBack first, so the alert cannot be confirmed
  // while isBack still holds the true that the submit set.
  jqOnMain([weak, until] {
    if (auto self = weak.lock()) {
      self->isBack = false;
      self->alertWithMessage(jqOutcomeTextAt(kJQFeedbackUnknownText, until));
    }
  });
}

// Replies arrive on the API client's queue; the alert is made and shown on the main queue,
// where the kit's views live.
void JQAdvicePresenter::alertWithMessage(const std::string& message) {
  std::weak_ptr<JQAdvicePresenter> weak = weak_from_this();
  jqOnMain([weak, message] {
    auto self = weak.lock();
    if (!self) return;
    self->alertView_ = jqAlert("", message);
    // The presenter owns the alert and the alert owns this handler, so the handler holds the
    // presenter weakly; a strong pointer would keep the two alive through each other.
    self->alertView_->addButton("确定", kit::DialogButtonStyle::Destructive, [weak] {
      auto self = weak.lock();
      if (!self || !self->isBack) return;
      // The pop comes 200 ms after the tap. The presenter and its wireframe are looked up again at
      // that point, since either may have gone in between, and then nothing is popped.
      kit::Timer::singleShot(std::chrono::milliseconds(200), [weak] {
        auto self = weak.lock();
        auto wireframe = self ? self->adviceWireframe.lock() : nullptr;
        if (wireframe) wireframe->popAdviceController();
      });
    });
    self->alertView_->show();
  });
}

// Builds the pair without a wireframe. Whoever calls this has to set adviceWireframe as well, or
// confirming the alert finds no wireframe and the screen stays.
std::shared_ptr<JQAdvicePresenter> makeJQAdvicePresenter() {
  auto presenter = std::make_shared<JQAdvicePresenter>();
  auto interactor = std::make_shared<JQAdviceInteractor>();
  interactor->output = presenter;
  presenter->interactor = interactor;
  return presenter;
}

void JQAdviceController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  auto root = view();
  root->setBackgroundColor(kit::Color::white(0.96));
  const double width = root->bounds().width();
  auto panel = jqFormPanel(*root, kJQTopBarsHeight + 10, 150);
  content_ = kit::TextView::make({10, 5, width - 20, 140});
  content_->setPlaceholder("请在此输入您的意见....");
  content_->setFont(kit::Font::system(15));
  panel->addSubview(content_);
  phone_ = jqFormField(*root, kJQTopBarsHeight + 170, "联系电话", "您的手机号码", kit::KeyboardKind::PhonePad);
  // The number is only a suggestion: the field stays editable, and submitUserAdvice sends what it
  // holds at that moment, not the user's stored number.
  if (auto user = JQUser::currentUser()) phone_->setText(user->mobile);
  submit_ = jqFormButton(*root, kJQTopBarsHeight + 235, "提交");
  // The screen owns the button and the button owns the handler, so the handler keeps only a weak
  // pointer. A tap that finds the screen gone does nothing.
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  submit_->onTap = [weak](kit::Button&) {
    if (auto self = std::static_pointer_cast<JQAdviceController>(weak.lock())) self->submitUserAdvice();
  };
}

void JQAdviceController::submitUserAdvice() {
  // The keyboard closes at submit, so the answer's alert is not half hidden (left open).
  view()->endEditing(true);
  if (eventHandler) eventHandler->submitUserAdviceWithcMobile(phone_->text(), content_->text());
}

void JQAdviceWireframe::presentAdviceInterfaceFormViewController(kit::Screen& from) {
  auto screen = uaLoad<JQAdviceController>("JQAdviceController");
  if (!screen) return;
  // The presenter outlives a single opening: one set from outside, or made here the first time, is
  // used again for later screens. Its isBack therefore carries over too, and
  // submitUserAdviceWithcMobile sets it anew at each submit.
  if (!presenter) presenter = makeJQAdvicePresenter();
  presenter->adviceWireframe = weak_from_this();
  screen->eventHandler = presenter;
  if (auto stack = from.navigationStack()) stack->push(screen, true);
  // Kept so that popAdviceController knows which screen is meant. Each opening replaces the one
  // before.
  adviceVc = screen;
}

// Pops only while the feedback screen is on top. The person may have left it, or opened something
// above it, before the answer was confirmed, and an unconditional pop would then take away a
// different screen.
void JQAdviceWireframe::popAdviceController() {
  if (!adviceVc) return;
  if (auto stack = adviceVc->navigationStack(); stack && stack->topScreen() == adviceVc) stack->pop(true);
}

// ---- user detail ----

namespace {

// The avatar upload whose outcome is not known, kept in the module's database for the
// member from the moment it goes out until an answer, or the profile asked again, settles
// it: the user detail (this one, a later one, one after the application was opened
// again) asks the profile before it shows the avatar or sends another picture.
struct JQAvatarSent {
  std::string before;  // the avatar the profile named before the upload
};
void to_json(nlohmann::json& out, const JQAvatarSent& sent) { out = {{"before", sent.before}}; }
// A record without the field, or with no text in it, reads as an empty address. That is also what
// upload() notes when there is no current user.
void from_json(const nlohmann::json& in, JQAvatarSent& sent) {
  sent.before = jqvalue::text(jqvalue::field(in, "before")).value_or("");
}

// Every use of the record goes through this one name, so the upload, the check before the next
// upload and the refresh on appearing see the same state. Under another name, a record kept
// earlier would no longer be found.
std::shared_ptr<JQKeptOutcome<JQAvatarSent>> uaKeptAvatar() { return JQKeptOutcome<JQAvatarSent>::named("stock.avatar"); }

// The profile of an answer, or nothing when it did not come or holds none.
std::optional<nlohmann::json> uaProfileOf(const JQApiResponse& response) {
  return response.succeeded() ? JQSession::profileOf(response.response) : std::nullopt;
}

// Stores a profile asked again, with the session's token, and says the user has changed.
void uaStoreProfile(const nlohmann::json& user) {
  JQSession& session = JQSession::sharedInstance();
  // The session's own token is passed back in, so the login stays as it is and only the profile is
  // replaced.
  session.loginWithToken(session.currentToken(), user);
  JQUser::notifyUpdated();
}

}  // namespace

// Sends the picture as text in a JSON field. A lost answer is left to the caller, because
// JQUserDetailInteractor first asks the profile what became of the picture and words its notice
// accordingly.
void JQUserDetailManager::uploadAvatarWithBase64Data(const std::string& base64, JQApiCallback completion) {
  api_.post("/avatar", uaRequest(nlohmann::json{{"avatarData", base64}}), std::move(completion),
            JQLostReply::CallerTells);
}

void JQUserDetailManager::findLatestUserProfileWithCompletion(JQApiCallback completion) {
  api_.get("/user/profile", uaRequest(), std::move(completion));
}

// Sends the picture at once when no earlier upload is in doubt. Otherwise the profile is asked
// first and the new picture waits in the callback: it goes out if the earlier one is settled
// either way, and is given up with a notice if it is not.
void JQUserDetailInteractor::updloadAvatarWithBase64String(const std::string& base64) {
  if (!uaKeptAvatar()->unknown()) return upload(base64);
  // An earlier picture's outcome is not known: the profile says first whether it landed.
  auto self = std::static_pointer_cast<JQUserDetailInteractor>(shared_from_this());
  manager().findLatestUserProfileWithCompletion([self, base64](const JQApiResponse& profile) {
    std::optional<nlohmann::json> user = uaProfileOf(profile);
    // The record is read and settled on the main queue, while the answer arrives on the API
    // client's queue. Keeping it there puts this check in line with the uploads and refreshes that
    // work on the same record.
    jqOnMain([self, base64, user] {
      auto out = self->output();
      switch (self->settleKeptAvatar(user)) {
        case AvatarKept::Landed:
        // Landed and NotTaken both mean that the earlier upload can change nothing any more, so
        // the record is free to be used for the new picture.
        case AvatarKept::NotTaken:
          return self->upload(base64);
        case AvatarKept::MayStillArrive:
          // The earlier one, arriving late, would replace the new picture: not sent.
          if (out) {
            const kit::TimePoint now = kit::Runtime::current().now();
            out->avatarHeldFoundWithNotice(
                jqOutcomeTextAt(kJQAvatarEarlierStillArrivingText, uaKeptAvatar()->mayArriveUntil(now)));
          }
          return;
        case AvatarKept::NotRead:
          // Without a profile the doubt remains and the new picture is not sent. The screen
          // already shows that picture as a preview, so this report also makes it go back to the
          // stored avatar.
          if (out) out->avatarHeldFoundWithNotice(kJQAvatarUnknownText);
          return;
      }
    });
  });
}

// Decides what became of the upload in doubt. Say the record notes address "a1": a profile naming
// "a2" gives Landed and clears the record; one still naming "a1" gives MayStillArrive while the
// time limit runs, and NotTaken once it is over, which clears the record too. Without a profile
// the answer is NotRead and the record stays.
JQUserDetailInteractor::AvatarKept JQUserDetailInteractor::settleKeptAvatar(const std::optional<nlohmann::json>& user) {
  // Stored before anything is compared, because the comparison below reads the avatar from the
  // current user and not from the profile passed in.
  if (user) uaStoreProfile(*user);
  auto kept = uaKeptAvatar();
  // Another caller may have settled the record while the profile was being fetched. Nothing is in
  // doubt then, which callers handle in the same way as a picture that landed.
  if (!kept->unknown()) return AvatarKept::Landed;
  if (!user) return AvatarKept::NotRead;
  const auto now = JQUser::currentUser();
  // Every picture taken gets an address of its own: another address than before is the
  // picture sent (or a later one, which the person chose after it).
  if (now && now->avatar != kept->note.before) {
    kept->setUnknown(false);
    return AvatarKept::Landed;
  }
  if (kept->mayStillArrive(kit::Runtime::current().now())) {
    // The record stays unknown here, so a later look is arranged; without it the doubt would last
    // until the screen appears again or another picture is chosen.
    watchKeptAvatar();
    return AvatarKept::MayStillArrive;
  }
  // It can no longer arrive and the profile does not show it: it was not carried out.
  kept->setUnknown(false);
  return AvatarKept::NotTaken;
}

void JQUserDetailInteractor::watchKeptAvatar() {
  // Once the earlier upload can no longer arrive, the profile is asked again and the
  // screen shows what it holds, told whether the picture was taken.
  const kit::TimePoint now = kit::Runtime::current().now();
  const kit::TimePoint until = uaKeptAvatar()->mayArriveUntil(now);
  std::weak_ptr<JQUserDetailInteractor> weak = std::static_pointer_cast<JQUserDetailInteractor>(shared_from_this());
  // Fires one second after the limit, so that the check it starts finds the time over and can
  // settle the record. With 40 seconds left it runs after 41. The timer holds the interactor
  // weakly: once the module has gone, the record waits for a later user detail to settle it.
  keptWatch_ = kit::Timer::singleShot(until - now + std::chrono::seconds(1), [weak] {
    if (auto self = weak.lock()) self->findAvatarAsHeld();
  });
}

void JQUserDetailInteractor::upload(const std::string& base64) {
  // The avatar before: every picture taken gets an address of its own, so a profile still
  // naming this one after a lost answer says the picture was not taken. It is kept with
  // the moment the upload goes out before it goes; when it cannot be, nothing is sent.
  const auto userBefore = JQUser::currentUser();
  auto kept = uaKeptAvatar();
  // The note has to be filled in before sending() is called, since sending() is the step that
  // keeps the record. An address noted afterwards would be missing from what a later start of the
  // application reads.
  kept->note.before = userBefore ? userBefore->avatar : std::string();
  auto out = output();
  if (!kept->sending(kit::Runtime::current().now())) {
    // This happens before any request is made. The notice says that nothing was sent, and the same
    // report puts the stored avatar back in place of the preview.
    if (out) out->avatarHeldFoundWithNotice(kJQOutcomeNotKeptText);
    return;
  }
  auto self = std::static_pointer_cast<JQUserDetailInteractor>(shared_from_this());
  // The callback owns the interactor, so the answer is still evaluated and the record still
  // settled when the user detail has been closed in the meantime.
  manager().uploadAvatarWithBase64Data(base64, [self, out](const JQApiResponse& response) {
    // The shared error answers are known by their address: read it before any copy.
    const bool lost = response.replyLost();
    if (!lost) {
      // Taken, refused, or it never went out: nothing is in doubt any more.
      jqOnMain([] { uaKeptAvatar()->setUnknown(false); });
    }
    if (!out) return;
    if (response.succeeded()) {
      // An answer that names no address is passed on as an empty text, which the screens treat as
      // having no picture of one's own.
      out->avatarUploadedWithUrl(jqvalue::text(jqvalue::field(response.response, "avatar")).value_or(""));
      return;
    }
    if (!lost) {
      // The server's refusal is definite, so no profile is asked for. The screen keeps the preview
      // in this case, unlike in the cases reported through avatarHeldFoundWithNotice.
      out->avatarUploadFailedWithCode(response.code, response.message);
      return;
    }
    // No answer came: the picture may be the avatar now. The profile, asked again and
    // stored, says which one is; the screen shows that, told that it is not known while
    // the picture was not taken (the module's toast leaves the lost answer to the screen).
    self->manager().findLatestUserProfileWithCompletion([self, out](const JQApiResponse& profile) {
      std::optional<nlohmann::json> user = uaProfileOf(profile);
      jqOnMain([self, out, user] {
        // The cases match those of updloadAvatarWithBase64String, but here the picture in doubt is
        // the one just sent, so the result is only told and nothing is uploaded again.
        switch (self->settleKeptAvatar(user)) {
          case AvatarKept::Landed:
            // An empty notice shows no toast: the screen just draws the stored avatar, which is
            // now the new picture.
            return out->avatarHeldFoundWithNotice("");
          case AvatarKept::NotRead:
            // The record is still unknown, so the next time the screen appears findAvatarAsHeld
            // asks the profile again.
            return out->avatarHeldFoundWithNotice(kJQAvatarUnknownText);
          case AvatarKept::MayStillArrive: {
            const kit::TimePoint now = kit::Runtime::current().now();
            // The notice names the time up to which the picture may still turn up.
            // settleKeptAvatar has already set the timer that will tell the final result after
            // that.
            return out->avatarHeldFoundWithNotice(jqOutcomeTextAt(kJQAvatarNotYetText, uaKeptAvatar()->mayArriveUntil(now)));
          }
          case AvatarKept::NotTaken:
            return out->avatarHeldFoundWithNotice(kJQAvatarNotTakenText);
        }
      });
    });
  });
}

// Reached when the user detail appears and from the timer of watchKeptAvatar. With nothing in
// doubt it returns before any request, so an ordinary appearance costs no network call.
void JQUserDetailInteractor::findAvatarAsHeld() {
  if (!uaKeptAvatar()->unknown()) return;
  // The sending time identifies which upload this query is about. If it differs when the profile
  // arrives, a newer picture has gone out since, and this older profile must not be used to settle
  // it; the profile is then just stored.
  const std::optional<kit::TimePoint> asked = uaKeptAvatar()->sentAt();
  auto self = std::static_pointer_cast<JQUserDetailInteractor>(shared_from_this());
  manager().findLatestUserProfileWithCompletion([self, asked](const JQApiResponse& profile) {
    std::optional<nlohmann::json> user = uaProfileOf(profile);
    if (!user) return;  // a refresh that fails keeps what is shown
    jqOnMain([self, user, asked] {
      // A picture chosen meanwhile is on its way: its own answer tells it.
      if (!uaKeptAvatar()->unknown() || uaKeptAvatar()->sentAt() != asked) return uaStoreProfile(*user);
      const AvatarKept found = self->settleKeptAvatar(user);
      auto out = self->output();
      if (!out) return;
      if (found == AvatarKept::MayStillArrive) {
        const kit::TimePoint now = kit::Runtime::current().now();
        return out->avatarHeldFoundWithNotice(jqOutcomeTextAt(kJQAvatarNotYetText, uaKeptAvatar()->mayArriveUntil(now)));
      }
      // Only a picture that was not taken needs words. One that landed, or was settled elsewhere,
      // gives an empty notice and just redraws the avatar.
      out->avatarHeldFoundWithNotice(found == AvatarKept::NotTaken ? kJQAvatarNotTakenText : "");
    });
  });
}

void JQUserDetailPresenter::modifyUserAvatarWithBase64String(const std::string& base64) {
  if (auto input = interactor()) input->updloadAvatarWithBase64String(base64);
}

void JQUserDetailPresenter::showAvatarAsHeld() {
  if (auto input = interactor()) input->findAvatarAsHeld();
}

// On the API client's queue: later readers of the current user see the new address, and
// the session asks the profile again (the profile screen reloads once it has).
void JQUserDetailPresenter::avatarUploadedWithUrl(const std::string& url) {
  jqUpdateCurrentUser([&url](JQUser& user) { user.avatar = url; });
  JQUser::notifyShouldBeUpdated();
}

void JQUserDetailPresenter::avatarUploadFailedWithCode(const std::string& code, const std::string& message) {
  (void)code;
  // The message is captured by value, because the view may be updated after this call has returned
  // and the caller's string has gone.
  updateView([message](JQUserDetailInterface& view) { view.updateUIWhenUserAvatarModifyFailedWithMessage(message); });
}

// The notice is told also when the screen has gone: it is about the person's picture.
void JQUserDetailPresenter::avatarHeldFoundWithNotice(const std::string& notice) {
  if (!notice.empty()) {
    jqOnMain([notice] { kit::Toast::show(notice, std::chrono::milliseconds(1500), kit::Toast::Position::Bottom); });
  }
  updateView([](JQUserDetailInterface& view) { view.updateUIWithStoredAvatar(); });
}

// The texts are read from the current user once, when the screen loads, with the mobile and
// identity numbers masked. Later reports redraw the avatar only, so a change to the other fields
// shows at the next opening.
void JQUserDetailController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  auto root = view();
  root->setBackgroundColor(kit::Color::white(0.96));
  const double width = root->bounds().width();
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  // Turns the weak pointer into the screen for the length of one tap, or into null once the screen
  // has gone. Handlers copy this helper and so never keep the screen alive.
  auto self = [weak] { return std::static_pointer_cast<JQUserDetailController>(weak.lock()); };
  auto head = jqFormPanel(*root, kJQTopBarsHeight + 10, 80);
  uaLabel(*head, {15, 0, 100, 80}, 15, kit::Color::white(0.2), "头像");
  avatar_ = kit::ImageView::make({width - 80, 10, 60, 60},
                                 BundleResourceLoader::shareInstance().imageRefNamed("avatar_user", "png", kUserAccountResources));
  avatar_->setCornerRadius(30);
  avatar_->setClipsToBounds(true);
  head->addSubview(avatar_);
  auto change = kit::Button::withTitle("设置头像", {15, 0, width - 30, 80});
  // The button lies over the whole row to catch taps anywhere on it. Its title is drawn clear,
  // because the caption label below already shows what the row is.
  change->setTitleColor(kit::Color::clear());
  change->onTap = [self](kit::Button&) {
    if (auto s = self()) s->setUserIcon();
  };
  head->addSubview(change);
  // Adds a caption on the left and returns the empty value label on the right. It captures the
  // locals of viewDidLoad by reference, so it must not be stored and used after the method
  // returns.
  auto row = [&](double y, const std::string& caption) {
    auto panel = jqFormPanel(*root, y, 44);
    uaLabel(*panel, {15, 0, 100, 44}, 15, kit::Color::white(0.2), caption);
    auto value = uaLabel(*panel, {110, 0, width - 125, 44}, 15, kit::Color::white(0.45));
    value->setTextAlignment(kit::TextAlignment::Right);
    return value;
  };
  nickName_ = row(kJQTopBarsHeight + 100, "昵称");
  mobile_ = row(kJQTopBarsHeight + 145, "手机号");
  realName_ = row(kJQTopBarsHeight + 190, "真实姓名");
  idCard_ = row(kJQTopBarsHeight + 235, "身份证号");
  if (auto user = JQUser::currentUser()) {
    nickName_->setText(user->nickName);
    mobile_->setText(jqMaskedMobile(user->mobile));
    realName_->setText(user->realName);
    idCard_->setText(jqMaskedIdNo(user->idNo));
    if (!user->avatar.empty()) {
      JQImageLoader::shared().setImage(
          avatar_, user->avatar,
          BundleResourceLoader::shareInstance().imageRefNamed("avatar_user", "png", kMarketStocksResources));
    }
  }
}

void JQUserDetailController::setUserIcon() {
  // The sheet is built at the first tap and shown again after that, so its buttons are added once.
  // Its handlers hold the screen weakly because the screen owns the sheet.
  if (!sheet_) {
    sheet_ = kit::ActionSheet::make("设置头像");
    // The translucent black look: dark rows with white titles.
    sheet_->setBlackStyle(true);
    std::weak_ptr<kit::Screen> weak = weak_from_this();
    sheet_->addButton("拍照", kit::DialogButtonStyle::Default, [weak] {
      if (auto self = std::static_pointer_cast<JQUserDetailController>(weak.lock())) self->pick(true);
    });
    sheet_->addButton("从相机选择", kit::DialogButtonStyle::Default, [weak] {
      if (auto self = std::static_pointer_cast<JQUserDetailController>(weak.lock())) self->pick(false);
    });
    sheet_->addButton("取消", kit::DialogButtonStyle::Cancel);
  }
  sheet_->show();
}

// Both sheet buttons lead here and differ only in the source. A source the device does not offer
// ends in an alert, and the picker is not opened.
void JQUserDetailController::pick(bool camera) {
  if (!kit::DeviceServices::exists()) return;
  kit::ImagePicker& picker = kit::DeviceServices::current().imagePicker();
  kit::ImagePickerOptions options;
  options.source = camera ? kit::ImageSource::Camera : kit::ImageSource::PhotoLibrary;
  options.editing = true;
  if (!picker.isSourceAvailable(options.source)) {
    jqAlert("", camera ? "相机不可用" : "相册不可用")->show();
    return;
  }
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  picker.present(options, [weak](std::optional<kit::PickedMedia> media) {
    // Nothing picked, or something other than an image, leaves the avatar as it was and sends
    // nothing.
    if (!media || media->kind != kit::MediaKind::Image) return;
    // The edited picture is preferred; a width of zero means there is none and the original is
    // taken. The reference points into media, which lives only as long as this callback, so
    // pictureChosen has to encode the image before it returns.
    const kit::Image& image = media->edited.width() > 0 ? media->edited : media->original;
    if (auto self = std::static_pointer_cast<JQUserDetailController>(weak.lock())) self->pictureChosen(image);
  });
}

// Shows the picture before it is sent, so the avatar is only a preview until the answer comes. A
// report through updateUIWithStoredAvatar later replaces it with what the session holds.
void JQUserDetailController::pictureChosen(const kit::Image& image) {
  avatar_->setImage(kit::ImageRef(image, "avatar"));
  kit::Bytes jpeg = kit::encodeJpeg(image, 0.5);
  // An image that could not be encoded gives no bytes, and no upload is started for it.
  if (jpeg.empty()) return;
  const std::string text = kit::base64Encode(std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
  std::string lines;
  // Breaks the text into lines of 64 characters with CR LF between them and none at the end. A
  // text of 150 characters gives pieces of 64, 64 and 22 with two breaks; the test on at leaves
  // the first piece without one.
  for (size_t at = 0; at < text.size(); at += 64) lines += (at ? "\r\n" : "") + text.substr(at, 64);
  if (auto handler = eventHandler()) handler->modifyUserAvatarWithBase64String(lines);
}

// Asked at each appearance, not just when the screen loads, so that an upload left in doubt by an
// earlier screen or an earlier run of the application is settled here.
void JQUserDetailController::viewWillAppear(bool animated) {
  JQMyViewController::viewWillAppear(animated);
  if (auto handler = eventHandler()) handler->showAvatarAsHeld();
}

void JQUserDetailController::updateUIWhenUserAvatarModifyFailedWithMessage(const std::string& message) {
  // The module's failure toast has told the message; the new picture stays shown.
  (void)message;
}

void JQUserDetailController::updateUIWithStoredAvatar() {
  if (auto user = JQUser::currentUser()) {
    // The placeholder goes in first, so that an unsent preview does not stay visible while the
    // stored picture loads, or for good when the user has no avatar address.
    avatar_->setImage(BundleResourceLoader::shareInstance().imageRefNamed("avatar_user", "png", kUserAccountResources));
    if (!user->avatar.empty()) JQImageLoader::shared().setImage(avatar_, user->avatar);
  }
}

void JQUserDetailWireframe::presentUserDetailViewFromViewController(kit::Screen& from) {
  auto screen = uaLoad<JQUserDetailController>("JQUserDetailController");
  if (!screen) return;
  // Each opening gets a presenter and an interactor of its own. What has to outlast them, an
  // upload in doubt, is in the kept record and not in these objects.
  jqWireModule(screen, std::make_shared<JQUserDetailPresenter>(), std::make_shared<JQUserDetailInteractor>());
  if (auto stack = from.navigationStack()) stack->push(screen, true);
}

// ---- assets ----

void JQUserAssetInteractor::findUserProfile() {
  // Without a login there is no user to ask for, so neither the request nor a report follows.
  if (!JQSession::sharedInstance().hasUserLogined()) return;
  // The first of two reports: true says that the figures come from the stored user and the request
  // is still to be sent. The second, with false, follows the answer.
  if (auto out = output()) out->userProfileFoundWithMark(true);
  auto self = std::static_pointer_cast<JQUserAssetInteractor>(shared_from_this());
  manager().findLatestUserProfileWithCompletion([self](const JQApiResponse& response) {
    if (!response.succeeded()) {
      if (auto out = self->output()) out->userProfileFindFailedWithErrorCode(response.code, response.message);
      return;
    }
    // The token the answer carries is stored with the profile (the two together post the
    // login notice).
    if (auto user = JQSession::profileOf(response.response)) {
      JQSession::sharedInstance().loginWithToken(jqvalue::text(jqvalue::field(response.response, "token")), user);
    }
    // Checked after the answer has been stored, because the login may have ended while the request
    // was out. If the answer held no profile but a user is still there, the stored figures are
    // reported again.
    if (!JQUser::currentUser()) return;
    if (auto out = self->output()) out->userProfileFoundWithMark(false);
  });
}

void JQUserAssetPresenter::updateUserBalanceDetail() {
  if (auto input = interactor()) input->findUserProfile();
}

void JQUserAssetPresenter::showChargeView() {
  if (auto wireframe = assetWireframe.lock()) wireframe->presentCharge();
}

void JQUserAssetPresenter::showWithdrawView() {
  if (auto wireframe = assetWireframe.lock()) wireframe->presentWithdraw();
}

// The immediate report ends the spinning, before the request is answered; the answer
// later updates the figures in place.
void JQUserAssetPresenter::userProfileFoundWithMark(bool mark) {
  // The user is read inside the block, when the view is updated, so the figures are those the
  // session holds then and not those at the time of the report.
  updateView([mark](JQUserAssetInterface& view) {
    if (mark) view.updateUIWhenUserBalanceDetailUpdate();
    auto user = JQUser::currentUser();
    if (!user) return;
    using Show = void (JQUserAssetInterface::*)(const std::string&, const std::string&);
    // Pairs each figure with the view method that shows it, so a new figure needs one more row
    // here. The pointers to the values lead into user, which this block holds until the loop is
    // done.
    const std::pair<const std::string*, Show> figures[] = {
        {&user->totalAssets, &JQUserAssetInterface::showTotalAssetsWithAmountInt},
        {&user->availableBalance, &JQUserAssetInterface::showAvailableBlanceWithAmountInt},
        {&user->freezeBalance, &JQUserAssetInterface::showFrozenBlanceWithAmountInt},
        {&user->yesterdayIncome, &JQUserAssetInterface::showJQBYestodayProfitWithAmountInt},
        {&user->sevenDayIncome, &JQUserAssetInterface::showJQBWeekProfitWithAmountInt},
        {&user->totalIncome, &JQUserAssetInterface::showJQAccountLatedProfieWithAmountInt},
        {&user->stockIncome, &JQUserAssetInterface::showStockProfitOnBoardWithAmountInt},
    };
    for (const auto& [value, show] : figures) {
      const JQNumber number = JQNumber::resolveIntoIntegerWithString(*value);
      (view.*show)(number.numInt, number.numDes);
    }
  });
}

void JQUserAssetPresenter::userProfileFindFailedWithErrorCode(const std::string& code, const std::string& message) {
  (void)code;
  updateView([message](JQUserAssetInterface& view) { view.updateUIWhenUserBalanceDetailUpdateFailedWithMessage(message); });
}

void JQUserAssetController::viewDidAppear(bool animated) {
  JQMyViewController::viewDidAppear(animated);
  if (lateNews_) lateNews_->screenAppeared();
  // A charge in doubt whose screens have gone is looked up: the account shows it.
  jqLookUpChargeInDoubt();
}

void JQUserAssetController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  lateNews_ = std::make_unique<JQLateNewsTeller>(weak_from_this(),
                                                 std::vector<std::string>{kJQLateCharge, kJQLateWithdrawal});
  auto root = view();
  root->setBackgroundColor(kit::Color::white(0.96));
  const double width = root->bounds().width();
  scroller_ = kit::ScrollView::make({0, kJQTopBarsHeight, width, root->bounds().height() - kJQTopBarsHeight});
  scroller_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  root->addSubview(scroller_);
  // Caption i is the label of figures_[i], the same slot that show() addresses by its index. Their
  // order must follow those indexes, and there must be at least as many captions as slots.
  static constexpr const char* kCaptions[] = {"总资产(元)", "可用余额(元)", "冻结资金(元)", "沛立宝昨日收益(元)",
                                              "沛立宝七日收益(元)", "沛立宝累计收益(元)", "持仓股票盈亏(元)"};
  double y = 10;
  for (size_t i = 0; i < figures_.size(); ++i) {
    const double height = i == 0 ? 80 : 50;
    auto panel = jqFormPanel(*scroller_, y, height);
    uaLabel(*panel, {15, 0, 160, height}, 14, kit::Color::white(0.4), kCaptions[i]);
    const double size = i == 0 ? 28 : 18;
    auto whole = uaLabel(*panel, {170, 0, width - 230, height}, size, kit::Color::rgb(234, 0, 20));
    whole->setTextAlignment(kit::TextAlignment::Right);
    // The decimals are drawn at 0.7 of the size of the whole part, so 28 goes with 19.6. They sit
    // in a narrow label just right of it, which makes the two parts of a JQNumber read as one
    // amount.
    auto decimals = uaLabel(*panel, {width - 58, 0, 43, height}, size * 0.7, kit::Color::rgb(234, 0, 20));
    figures_[i] = {whole, decimals};
    // A gap of 10 instead of 1 after the third row sets the balances apart from the earnings. From
    // 10, y runs through 91, 142 and 202 and reaches 406 after seven rows, so the buttons lie at
    // 416 and the content is 476 high.
    y += height + (i == 2 ? 10 : 1);
  }
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  auto charge = jqFormButton(*scroller_, y + 10, "充值");
  charge->setFrame({15, y + 10, (width - 40) / 2, 44});
  charge->onTap = [weak](kit::Button&) {
    auto self = std::static_pointer_cast<JQUserAssetController>(weak.lock());
    if (self) self->clickCharge();
  };
  auto withdraw = jqFormButton(*scroller_, y + 10, "提现");
  // The two buttons share the width left after margins of 15 and a gap of 10. On a width of 320
  // each is 140 wide: the first covers 15 to 155, this one 165 to 305.
  withdraw->setFrame({25 + (width - 40) / 2, y + 10, (width - 40) / 2, 44});
  withdraw->onTap = [weak](kit::Button&) {
    auto self = std::static_pointer_cast<JQUserAssetController>(weak.lock());
    if (self) self->clickWithdraw();
  };
  scroller_->setContentSize({width, y + 70});
  scroller_->setRefreshHeader(kit::RefreshHeader::make([weak] {
    if (auto self = std::static_pointer_cast<JQUserAssetController>(weak.lock())) self->updateUserBalanceDetail();
  }));
  // Figures of a login the partner ended are cleared; the next login asks again.
  signedIn_ = std::make_unique<JQSignedInWatch>(
      [weak] {
        if (auto self = std::static_pointer_cast<JQUserAssetController>(weak.lock())) self->clearFigures();
      },
      [weak] {
        if (auto self = std::static_pointer_cast<JQUserAssetController>(weak.lock())) self->updateUserBalanceDetail();
      });
  // Left to the end: the header this line dereferences has been set by now, and the labels that
  // the first report fills exist. This refresh is what loads the figures for the first time.
  scroller_->refreshHeader()->beginRefreshing();
}

void JQUserAssetController::clearFigures() {
  for (auto& [whole, decimals] : figures_) {
    whole->setText("");
    decimals->setText("");
  }
}

void JQUserAssetController::updateUserBalanceDetail() {
  if (auto handler = eventHandler()) handler->updateUserBalanceDetail();
}

void JQUserAssetController::clickCharge() {
  if (auto handler = eventHandler()) handler->showChargeView();
}

void JQUserAssetController::clickWithdraw() {
  if (auto handler = eventHandler()) handler->showWithdrawView();
}

// Called for the early report, so the header stops as soon as the stored figures are shown.
void JQUserAssetController::updateUIWhenUserBalanceDetailUpdate() {
  if (auto header = scroller_->refreshHeader()) header->endRefreshing();
}

// The index is checked by at(), which throws on a slot that does not exist, before either label
// has been changed.
void JQUserAssetController::show(size_t figure, const std::string& numInt, const std::string& des) {
  figures_.at(figure).first->setText(numInt);
  figures_.at(figure).second->setText(des);
}

void JQUserAssetWirefame::presentUsrAssetViewFromViewController(kit::Screen& from) {
  auto screen = uaLoad<JQUserAssetController>("JQUserAssetController");
  if (!screen) return;
  auto presenter = std::make_shared<JQUserAssetPresenter>();
  // The wireframe holds the screen, and the screen's module holds the presenter, so the way back
  // to the wireframe is weak. Whoever opens the assets has to keep the wireframe alive, or the
  // charge and withdrawal buttons do nothing.
  presenter->assetWireframe = weak_from_this();
  jqWireModule(screen, presenter, std::make_shared<JQUserAssetInteractor>());
  if (auto stack = from.navigationStack()) stack->push(screen, true);
  assetVC = screen;
}

JQChargeWithdrwaDependences& JQUserAssetWirefame::dependences() {
  // Made on the first charge or withdrawal and used again after that, so both go through the same
  // object for as long as this wireframe lives.
  if (!dependences_) dependences_ = std::make_shared<JQChargeWithdrwaDependences>();
  return *dependences_;
}

void JQUserAssetWirefame::presentCharge() {
  if (assetVC) dependences().presenterChargeInterfaceFromViewController(*assetVC);
}

void JQUserAssetWirefame::presentWithdraw() {
  if (assetVC) dependences().presnterWithdrawInterfaceFormViewController(*assetVC);
}

// ---- profile ----

void JQUserProfileManager::findLatestUserProfileWithCompletion(JQApiCallback completion) {
  api_.get("/user/profile", uaRequest(), std::move(completion));
}

// Reports the stored user first, so the screen has something to show while the request is out, and
// once more when the answer has come.
void JQUserProfileInteractor::findeLatestUserProfile() {
  if (!JQSession::sharedInstance().hasUserLogined()) return;
  if (auto user = JQUser::currentUser()) {
    if (auto out = output()) out->foundLatesUserProfileWithUser(*user);
  }
  auto self = std::static_pointer_cast<JQUserProfileInteractor>(shared_from_this());
  manager().findLatestUserProfileWithCompletion([self](const JQApiResponse& response) {
    if (response.succeeded()) {
      // No token is given here, unlike in the asset interactor, which passes on the one its answer
      // carries. An answer without a profile leaves the session untouched.
      if (auto user = JQSession::profileOf(response.response)) JQSession::sharedInstance().loginWithToken(std::nullopt, user);
    }
    // Reported after a failed request as well. The view ends its refresh spinner when it is given
    // a user, so leaving this out on failure would keep it turning.
    auto user = JQUser::currentUser();
    auto out = self->output();
    if (user && out) out->foundLatesUserProfileWithUser(*user);
  });
}

// Without a current user the result is an object of default values. The report below checks for a
// user first, so the screen is not filled from such an object.
JQUserVO JQUserProfilePresenter::userVOFromSession() {
  auto user = JQUser::currentUser();
  return user ? JQUserVO::fromUser(*user) : JQUserVO{};
}

// Reports come from the main thread and from the API client's queue; the user is read and
// shown on the main queue.
void JQUserProfilePresenter::foundLatesUserProfileWithUser(const JQUser& user) {
  (void)user;
  updateView([](JQUserProfileInterface& view) {
    // The login can end between the report and this block. Without the check, the spinner would
    // stop and the screen would be filled with empty values for a user who is no longer there.
    if (JQUser::currentUser()) view.updateUIForUserVo(userVOFromSession());
  });
}

void JQUserProfilePresenter::updateUserProfile() {
  if (auto input = interactor()) input->findeLatestUserProfile();
}

// This and the methods that follow only pass a tap on to the wireframe, which knows the other
// modules. Without a wireframe they do nothing.
void JQUserProfilePresenter::showUserDetail() {
  if (userProfileWireframe) userProfileWireframe->presentUserDetailInterface();
}

void JQUserProfilePresenter::showUserAccountDetail() {
  if (userProfileWireframe) userProfileWireframe->presentUserAccontDetail();
}

void JQUserProfilePresenter::showUserAmountRecords() {
  if (userProfileWireframe) userProfileWireframe->presentUserAccountRecordsInterface();
}

void JQUserProfilePresenter::showUserStockTradRecords() {
  if (userProfileWireframe) userProfileWireframe->presentStrockTraderRecordsInterface();
}

void JQUserProfilePresenter::showUserObjectionDeclareRecordsr() {
  if (userProfileWireframe) userProfileWireframe->presentDeclareRecordsInterface();
}

void JQUserProfilePresenter::showSupplyUserAdvice() {
  if (userProfileWireframe) userProfileWireframe->presentAdviceInterface();
}

void JQUserProfilePresenter::showHTML5ViewWithUrlString(const std::string& url, const std::string& title) {
  if (userProfileWireframe) userProfileWireframe->presentHTML5ViewWithUrl(url, title);
}

void JQUserProfilePresenter::showChargeView() {
  if (userProfileWireframe) userProfileWireframe->presentCharge();
}

void JQUserProfilePresenter::showWithdrawView() {
  if (userProfileWireframe) userProfileWireframe->presentWithdraw();
}

void JQUserProfilePresenter::showMessageCenterInNavigationController(kit::NavigationStack& navigation) {
  // The wireframe is a temporary that exists for this one call, so nothing about the message
  // centre is kept here.
  JQMessageCenterWireframe().presentMessageCenterInNavigationController(navigation);
}

JQUserProfileController::~JQUserProfileController() {
  // The observer is registered in viewDidLoad, so a screen that never loaded has none to remove.
  // The runtime is checked because a screen may be destroyed after it, when the notification
  // centre is no longer there.
  if (observer_ && kit::Runtime::exists()) kit::Runtime::current().notifications().removeObserver(observer_);
}

void JQUserProfileController::viewDidAppear(bool animated) {
  JQMyViewController::viewDidAppear(animated);
  // The teller is made in viewDidLoad, hence the null check.
  if (lateNews_) lateNews_->screenAppeared();
  // A charge in doubt whose screens have gone is looked up: the account shows it.
  jqLookUpChargeInDoubt();
}

void JQUserProfileController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  lateNews_ = std::make_unique<JQLateNewsTeller>(weak_from_this(),
                                                 std::vector<std::string>{kJQLateCharge, kJQLateWithdrawal});
  auto root = view();
  root->setBackgroundColor(kit::Color::white(0.96));
  const double width = root->bounds().width();
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  // Runs one of the screen's actions while the screen is there.
  auto act = [weak](void (JQUserProfileController::*action)()) {
    return [weak, action] {
      if (auto self = std::static_pointer_cast<JQUserProfileController>(weak.lock())) ((*self).*action)();
    };
  };
  auto onTap = [&act](void (JQUserProfileController::*action)()) {
    // act is captured by reference but used at once; the handler that is returned keeps its own
    // copy of the result. That is why onTap itself must not outlive viewDidLoad while the handlers
    // may.
    return [run = act(action)](kit::Button&) { run(); };
  };
  scroller_ = kit::ScrollView::make({0, kJQTopBarsHeight, width, root->bounds().height() - kJQTopBarsHeight});
  scroller_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  root->addSubview(scroller_);

  auto header = kit::View::make({0, 0, width, 100});
  header->setBackgroundColor(kit::Color::rgb(234, 0, 20));
  scroller_->addSubview(header);
  avatar_ = kit::ImageView::make({15, 20, 60, 60}, BundleResourceLoader::shareInstance().imageRefNamed(
                                                       "avatar_user", "png", kUserAccountResources));
  avatar_->setCornerRadius(30);
  avatar_->setClipsToBounds(true);
  header->addSubview(avatar_);
  userName_ = uaLabel(*header, {90, 25, width - 120, 24}, 17, kit::Color::white(1));
  userMobile_ = uaLabel(*header, {90, 52, width - 120, 20}, 13, kit::Color::white(0.95));
  header->setUserInteractionEnabled(true);
  header->addGestureRecognizer(
      kit::TapGesture::make([run = act(&JQUserProfileController::showUserDetail)](kit::TapGesture&) { run(); }));

  auto amounts = jqFormPanel(*scroller_, 100, 70);
  uaLabel(*amounts, {15, 8, width / 2 - 15, 20}, 12, kit::Color::white(0.5), "总资产(元)");
  uaLabel(*amounts, {width / 2 + 15, 8, width / 2 - 30, 20}, 12, kit::Color::white(0.5), "可用余额(元)");
  totalAmount_ = uaLabel(*amounts, {15, 32, width / 2 - 15, 28}, 20, kit::Color::rgb(234, 0, 20));
  availableAmount_ = uaLabel(*amounts, {width / 2 + 15, 32, width / 2 - 30, 28}, 20, kit::Color::rgb(234, 0, 20));
  amounts->setUserInteractionEnabled(true);
  amounts->addGestureRecognizer(
      kit::TapGesture::make([run = act(&JQUserProfileController::showUserAccountDetail)](kit::TapGesture&) { run(); }));

  // The money actions lead crosswise, so the button that says "充值" (charge) calls
  // withdrawMoney, which opens the charge, and "提现" calls chargeMoney.
  double y = 180;
  auto charge = jqFormButton(*scroller_, y, "充值");
  charge->setFrame({15, y, (width - 40) / 2, 40});
  charge->onTap = onTap(&JQUserProfileController::withdrawMoney);
  auto withdraw = jqFormButton(*scroller_, y, "提现");
  withdraw->setFrame({25 + (width - 40) / 2, y, (width - 40) / 2, 40});
  withdraw->setBackgroundColor(kit::Color::white(1));
  withdraw->setTitleColor(kit::Color::rgb(234, 0, 20));
  withdraw->onTap = onTap(&JQUserProfileController::chargeMoney);
  y += 55;
  // Each row is a title with the action its tap runs. The order here is the order on the screen,
  // and the layout below follows the number of rows by itself.
  const std::pair<const char*, void (JQUserProfileController::*)()> rows[] = {
      {"账单", &JQUserProfileController::checkAccountRecords},
      {"交易记录", &JQUserProfileController::stockTradeRecords},
      {"申报记录", &JQUserProfileController::objectionDeclareRecords},
      {"意见反馈", &JQUserProfileController::feedbackOfAdvice},
      {"帮助中心", &JQUserProfileController::helpCenter},
      {"关注微信", &JQUserProfileController::attentionToWeixin},
  };
  for (const auto& [title, action] : rows) {
    auto panel = jqFormPanel(*scroller_, y, 44);
    auto button = kit::Button::withTitle(title, {15, 0, width - 30, 44});
    button->setContentHorizontalAlignment(kit::HorizontalAlignment::Left);
    button->setTitleColor(kit::Color::white(0.2));
    button->onTap = onTap(action);
    panel->addSubview(button);
    y += 45;
  }
  // The rows start at 235 and take 45 each, so six of them end at 505 and the content is 525 high.
  // It is set after the loop so that added rows can still be scrolled to.
  scroller_->setContentSize({width, y + 20});

  message_ = kit::Button::make({0, 0, 100, 44});
  message_->setContentHorizontalAlignment(kit::HorizontalAlignment::Right);
  message_->setImage(BundleResourceLoader::shareInstance().imageRefNamed("icon_msg", "png", kUserAccountResources));
  message_->onTap = onTap(&JQUserProfileController::viewMessageAction);
  navigationItem().rightItems = {kit::BarItem::custom(message_)};

  scroller_->setRefreshHeader(kit::RefreshHeader::make(act(&JQUserProfileController::updateUserProfile)));
  // Every profile the session stores and announces is shown after asking again.
  observer_ = kit::Runtime::current().notifications().addObserver(
      JQNoti_User_Updated, nullptr,
      [run = act(&JQUserProfileController::updateUserProfile)](const kit::Notification&) { jqOnMain(run); });
  // What a login the partner ended showed is cleared; the next login asks again.
  signedIn_ = std::make_unique<JQSignedInWatch>(act(&JQUserProfileController::clearUserFigures),
                                                act(&JQUserProfileController::updateUserProfile));
  // Comes last because the refresh fills labels that must exist by then. It is also what asks for
  // the profile the first time.
  scroller_->refreshHeader()->beginRefreshing();
}

// Run when the login has ended, so that neither the name, the number and the amounts nor the
// picture of the former user stay on the screen.
void JQUserProfileController::clearUserFigures() {
  for (const auto& label : {userName_, userMobile_, totalAmount_, availableAmount_}) label->setText("");
  avatar_->setImage(BundleResourceLoader::shareInstance().imageRefNamed("avatar_user", "png", kUserAccountResources));
}

void JQUserProfileController::updateUserProfile() {
  if (auto handler = eventHandler()) handler->updateUserProfile();
}

void JQUserProfileController::showUserDetail() {
  if (auto handler = eventHandler()) handler->showUserDetail();
}

void JQUserProfileController::showUserAccountDetail() {
  if (auto handler = eventHandler()) handler->showUserAccountDetail();
}

// Opens the withdrawal, and withdrawMoney opens the charge. The bindings in viewDidLoad are
// crossed to match, so a change to one side has to be made together with the other.
void JQUserProfileController::chargeMoney() {
  if (auto handler = eventHandler()) handler->showWithdrawView();
}

void JQUserProfileController::withdrawMoney() {
  if (auto handler = eventHandler()) handler->showChargeView();
}

void JQUserProfileController::checkAccountRecords() {
  if (auto handler = eventHandler()) handler->showUserAmountRecords();
}

void JQUserProfileController::stockTradeRecords() {
  if (auto handler = eventHandler()) handler->showUserStockTradRecords();
}

void JQUserProfileController::objectionDeclareRecords() {
  if (auto handler = eventHandler()) handler->showUserObjectionDeclareRecordsr();
}

void JQUserProfileController::feedbackOfAdvice() {
  if (auto handler = eventHandler()) handler->showSupplyUserAdvice();
}

void JQUserProfileController::helpCenter() {
  if (auto handler = eventHandler()) handler->showHTML5ViewWithUrlString(jqPartnerPage("/help/help_sdk.html"), "帮助中心");
}

void JQUserProfileController::attentionToWeixin() {
  if (auto handler = eventHandler()) handler->showHTML5ViewWithUrlString(jqPartnerPage("/spread/weixin.html"), "关注微信");
}

// The message centre is pushed on the stack this screen is in, so a tap does nothing while the
// screen is in none.
void JQUserProfileController::viewMessageAction() {
  auto handler = eventHandler();
  auto stack = navigationStack();
  if (handler && stack) handler->showMessageCenterInNavigationController(*stack);
}

void JQUserProfileController::updateUIForUserVo(const JQUserVO& vo) {
  userName_->setText(vo.nickName);
  userMobile_->setText(vo.mobile);
  // The amounts are shown just as the profile gives them; they do not go through JQNumber as the
  // figures of the asset screen do.
  totalAmount_->setText(vo.totalAssets);
  availableAmount_->setText(vo.availableBalance);
  // Ends the refresh whichever report arrives first, so the spinner stops once the stored user is
  // shown, even with the request still out.
  if (auto header = scroller_->refreshHeader()) header->endRefreshing();
  // An empty address shows the placeholder (nothing is fetched).
  JQImageLoader::shared().setImage(
      avatar_, vo.avatar, BundleResourceLoader::shareInstance().imageRefNamed("avatar_user", "png", kUserAccountResources));
}

void JQUserRootWireframe::showRootViewController(std::shared_ptr<kit::Screen> screen, kit::Window& window) {
  // Replaces the whole stack with this one screen, without animation. A window whose root is not a
  // navigation stack is left as it is.
  if (auto stack = std::dynamic_pointer_cast<kit::NavigationStack>(window.rootScreen()))
    stack->setScreens({std::move(screen)}, false);
}

JQUserProfileWireframe::JQUserProfileWireframe() = default;
JQUserProfileWireframe::~JQUserProfileWireframe() = default;

JQChargeWithdrwaDependences& JQUserProfileWireframe::dependences() {
  if (!dependences_) dependences_ = std::make_shared<JQChargeWithdrwaDependences>();
  return *dependences_;
}

void JQUserProfileWireframe::pushUserProfileViewFromViewController(kit::Screen& from) {
  auto screen = uaLoad<JQUserProfileController>("JQUserProfileController");
  if (!screen) return;
  auto presenter = std::make_shared<JQUserProfilePresenter>();
  // The ownership runs the other way than in the asset module: the presenter owns this wireframe
  // and the wireframe holds the screen weakly. The wireframe thus lasts as long as the presenter,
  // and the screen can go as soon as it is popped.
  presenter->userProfileWireframe = shared_from_this();
  jqWireModule(screen, presenter, std::make_shared<JQUserProfileInteractor>());
  userProfileVc = screen;
  if (auto stack = from.navigationStack()) stack->push(screen, true);
}

void JQUserProfileWireframe::presentUserDetailInterface() {
  // The profile screen is held weakly, so each of these methods locks it first. If it has gone, or
  // the target module was not set, nothing is opened.
  auto profile = userProfileVc.lock();
  if (profile && userDetailWireframe) userDetailWireframe->presentUserDetailViewFromViewController(*profile);
}

void JQUserProfileWireframe::presentUserAccontDetail() {
  auto profile = userProfileVc.lock();
  if (profile && assetWireframe) assetWireframe->presentUsrAssetViewFromViewController(*profile);
}

void JQUserProfileWireframe::presentCharge() {
  if (auto profile = userProfileVc.lock()) dependences().presenterChargeInterfaceFromViewController(*profile);
}

void JQUserProfileWireframe::presentWithdraw() {
  if (auto profile = userProfileVc.lock()) dependences().presnterWithdrawInterfaceFormViewController(*profile);
}

void JQUserProfileWireframe::presentUserAccountRecordsInterface() {
  auto profile = userProfileVc.lock();
  if (profile && accountHistoryWireframe) accountHistoryWireframe->presentAccountHistoryInterfaceFormViewController(*profile);
}

void JQUserProfileWireframe::presentStrockTraderRecordsInterface() {
  auto profile = userProfileVc.lock();
  if (profile && tradingRecordWireframe)
    tradingRecordWireframe->presenterStrockTraderRecordsInterfaceFormViewController(*profile);
}

void JQUserProfileWireframe::presentDeclareRecordsInterface() {
  auto profile = userProfileVc.lock();
  if (profile && declareRecordsWireframe) declareRecordsWireframe->presentDeclareRecordsInterfaceFormViewController(*profile);
}

void JQUserProfileWireframe::presentAdviceInterface() {
  auto profile = userProfileVc.lock();
  if (profile && adviceWireframe) adviceWireframe->presentAdviceInterfaceFormViewController(*profile);
}

void JQUserProfileWireframe::presentHTML5ViewWithUrl(const std::string& url, const std::string& title) {
  auto profile = userProfileVc.lock();
  // The page is pushed on the stack the profile screen is in now, so nothing opens when the screen
  // has gone or has left its stack.
  auto stack = profile ? profile->navigationStack() : nullptr;
  if (stack) stack->push(JQWebViewController::webViewControllerWithURL(url, title), true);
}

// The account's modules, each wired as far as it is built here: feedback keeps one
// presenter for every opening; the detail, assets and objection records build their
// modules themselves when shown.
JQUserAccountDependencies::JQUserAccountDependencies() {
  auto rootWireframe = std::make_shared<JQUserRootWireframe>();
  userProfileWf = std::make_shared<JQUserProfileWireframe>();
  auto adviceWireframe = std::make_shared<JQAdviceWireframe>();
  auto advicePresenter = makeJQAdvicePresenter();
  auto userDetailWireframe = std::make_shared<JQUserDetailWireframe>();
  auto userDetailPresenter = std::make_shared<JQUserDetailPresenter>();

  userProfileWf->accountHistoryWireframe = std::make_shared<JQAccountHistoryWireframe>();
  userProfileWf->tradingRecordWireframe = std::make_shared<JQTradingRecordWireframe>();
  userProfileWf->declareRecordsWireframe = std::make_shared<JQDeclareRecordsWireframe>();
  userProfileWf->adviceWireframe = adviceWireframe;
  userProfileWf->rootWireframe = rootWireframe;
  userProfileWf->userDetailWireframe = userDetailWireframe;
  userProfileWf->assetWireframe = std::make_shared<JQUserAssetWirefame>();

  // Sets up the feedback module before its first opening, so the wireframe does not build a
  // presenter of its own. The link back, in the next line, is weak, which keeps the two from
  // owning each other.
  adviceWireframe->presenter = advicePresenter;
  advicePresenter->adviceWireframe = adviceWireframe;
  userDetailWireframe->presenter = userDetailPresenter;
}

void JQUserAccountDependencies::installUserAccountControlerFormView(kit::Screen& from) {
  // The profile wireframe made in the constructor is used for each opening, while the screen, its
  // presenter and its interactor are new each time.
  userProfileWf->pushUserProfileViewFromViewController(from);
}

}  // namespace stock
