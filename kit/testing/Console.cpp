#include "kit/testing/Console.h"

#include "kit/testing/ConsoleInput.h"
#include "kit/testing/ConsoleLine.h"
#include "kit/testing/ScreenStates.h"
#include "kit/testing/ScreenWords.h"

#include "kit/core/Random.h"
#include "kit/core/Runtime.h"
#include "kit/core/Text.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Alert.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/ui/Button.h"
#include "kit/ui/Dialog.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableCell.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Toast.h"
#include "kit/ui/View.h"
#include "kit/ui/WaitView.h"
#include "kit/ui/WebView.h"
#include "kit/ui/Window.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <utility>

namespace kit {

namespace {

constexpr const char* kHelp =
    "Commands (N: a number from the list under \"Actions:\", or the control's text in quotes, tap \"登录\"):\n"
    "  tap N                 tap a button, row, tab, tile, switch, field or dialog button\n"
    "  hold N [SECONDS]      press N and hold it (1 second unless given), as a finger's long press\n"
    "  type N TEXT           empty field N and type TEXT into it (quotes keep spaces: type 2 \"a b\")\n"
    "  clear N               empty field N\n"
    "  keys TEXT             type on the keyboard that is up, where the cursor is in the field\n"
    "  search N [TEXT]       type TEXT (when given) into search field N anew and press its search key\n"
    "  draw N                sign on pad N: one stroke across it\n"
    "  pick N [ROW]          select row N of a list; in picker N, choose ROW (its title or number)\n"
    "  scroll [N] [WHERE]    scroll the list (or the one holding N): down, up, left, right, top, end;\n"
    "                        down at the bottom pulls past the end (the next page), up at the top\n"
    "                        pulls down (a refresh), even over the list's empty view\n"
    "  swipe N left|right    stroke a finger across row or control N (swipe a row open or shut)\n"
    "  back                  tap the screen's back button\n"
    "  wait SECONDS [TEXT]   let time pass; with TEXT, only until TEXT is on the screen (fails when it\n"
    "                        has not come by then)\n"
    "  shot [FILE]           save a picture of the screen (PNG); without FILE, into the shots folder\n"
    "                        or the run's own; a relative FILE into the run's own, never the\n"
    "                        working folder\n"
    "  photo FILE            give the waiting image picker the picture in FILE (PNG or JPEG)\n"
    "  contact NAME NUMBER   give the waiting contacts picker a person with that phone number\n"
    "  crop                  accept the waiting image cropper's frame (the largest centred one)\n"
    "  cancel                close what waits for an answer: a picker, an action sheet, the mail\n"
    "                        composer or the share sheet\n"
    "  share KIND [ANSWER]   choose KIND on the waiting share sheet; the chat app's ANSWER: sent, cancelled or failed\n"
    "  random V...           the next 32-bit random draws return V... (whole numbers), in order\n"
    "  allow [WHAT]          grant the waiting permission question (location or microphone)\n"
    "  deny [WHAT]           refuse it\n"
    "  expect TEXT           check that TEXT is on the screen (in a script, stops it when not)\n"
    "  tree                  the whole screen as its tree of views, with frames and pictures\n"
    "  help                  this list\n"
    "  quit                  leave\n";

// Said after a screen shown while a request is out (interactively).
constexpr const char* kReplyOnItsWay = "a reply is still on its way; the screen is shown again when it changes";

// How far past the end a sideways stroke goes.
constexpr double kSidewaysOvershoot = 10;
// How far a finger strokes across a row to swipe it.
constexpr double kSwipeLength = 120;

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string trim(std::string_view s) { return trimConsoleLine(s); }

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// What a person calls a way back: "返回" or "back".
bool isBackName(const std::string& name) { return name == "返回" || lower(name) == "back"; }

// A button that shows a back arrow (a picture named "...back...") or says "返回".
bool isBackButton(const Button& b) {
  std::string pictures = lower(b.currentImage().name + " " + b.currentBackgroundImage().name);
  return pictures.find("back") != std::string::npos || isBackName(b.currentTitle());
}

// The back button a screen draws in its own top bar (screens without a navigation bar):
// the front-most back button at the bar's left end.
std::shared_ptr<Button> ownBackButton(const Driver& driver) {
  std::shared_ptr<Button> found;
  for (auto& b : driver.findAll<Button>()) {
    Rect r = visibleRect(*b);
    if (r.isEmpty() || r.minY() > 64 || r.minX() > 64) continue;
    if (isBackButton(*b)) found = b;
  }
  return found;
}

// "[3] button "登录"", as a person finds it in the list.
std::string named(const Actionable& a) {
  return "[" + std::to_string(a.number) + "] " + toString(a.kind) + " " + inQuotes(a.label);
}

// A view named for a person told why a command did nothing, as the screen print names
// things: a control by its entry in the list (`button "返回"`), what stands in front by what
// it is and says (`the wait view "登录中..."`, `the alert "提示"`), else by its words; never
// by a class, a tag, a frame or a picture file's name, which no person sees.
std::string personName(const View& v, bool cover) {
  auto inList = [&]() -> std::optional<std::string> {
    if (auto w = v.window())
      for (const Actionable& a : listActionables(*w))
        if (a.view.lock().get() == &v) return std::string(toString(a.kind)) + " " + inQuotes(a.label);
    return std::nullopt;
  };
  if (!cover)
    if (auto entry = inList()) return *entry;
  // A button out of reach is in no list: by its words, else what the screen reader or its
  // picture's drawing calls it ("返回" for a back arrow).
  if (auto b = dynamic_cast<const Button*>(&v); b && !cover) {
    std::string name = trimWhitespace(oneLine(b->currentTitle()));
    if (name.empty()) name = b->accessibilityLabel();
    if (name.empty()) {
      // The artwork outlives the entry read from it.
      const std::shared_ptr<const Artwork> artwork = screenArtwork();
      if (const Artwork::Entry* e = artwork->entry(b->currentImage().name)) name = e->label;
    }
    if (!name.empty()) return "button " + inQuotes(name);
  }
  for (const View* x = &v; x; x = x->superview().get()) {
    if (auto wait = dynamic_cast<const WaitView*>(x))
      return wait->text().empty() ? "the wait view" : "the wait view " + inQuotes(oneLine(wait->text()));
    if (auto alert = dynamic_cast<const Alert*>(x))
      return "the alert " + inQuotes(oneLine(alert->title().empty() ? alert->message() : alert->title()));
    if (auto sheet = dynamic_cast<const ActionSheet*>(x))
      return sheet->title().empty() ? "the sheet" : "the sheet " + inQuotes(oneLine(sheet->title()));
    if (auto toast = dynamic_cast<const Toast*>(x)) return "the toast " + inQuotes(oneLine(toast->text()));
  }
  // A dim or a cover in the list (`tile "close"`).
  if (cover)
    if (auto entry = inList()) return *entry;
  if (std::string words = oneLine(shownText(v)); !trimWhitespace(words).empty()) return inQuotes(words);
  return cover ? "something drawn over it" : "that control";
}

// A whole number, written plainly or as in the list ("[3]").
std::optional<int> numberIn(std::string_view s) {
  if (s.size() > 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
  if (s.empty() || s.size() > 6 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::atoi(std::string(s).c_str());
}

// Whether two entries are one control a person acts on: the same view (a row at the same
// place of its list), or a row built anew at the same place of the same list that shows
// the same thing (a list reloaded as its prices move).
bool sameControl(const Actionable& a, const Actionable& b) {
  if (a.kind != b.kind || a.index != b.index) return false;
  auto va = a.view.lock(), vb = b.view.lock();
  if (a.kind != Actionable::Kind::Row) return va && va == vb;
  if (!(a.row == b.row)) return false;
  if (va && va == vb) return true;
  auto la = a.list.lock();
  return la && la == b.list.lock() && a.label == b.label;
}

bool sameControls(const std::vector<Actionable>& a, const std::vector<Actionable>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto va = a[i].view.lock(), vb = b[i].view.lock();
    if (!va || va != vb || a[i].kind != b[i].kind || a[i].index != b[i].index || !(a[i].row == b[i].row)) return false;
  }
  return true;
}

bool inTransition(const std::shared_ptr<Screen>& screen) {
  if (!screen) return false;
  auto a = screen->appearance();
  if (a == Screen::Appearance::Appearing || a == Screen::Appearance::Disappearing) return true;
  if (auto stack = std::dynamic_pointer_cast<NavigationStack>(screen)) {
    if (stack->isTransitioning()) return true;
    if (inTransition(stack->topScreen())) return true;
  }
  return inTransition(screen->presentedScreen());
}

// The field or text view the keyboard types into, if the keyboard is up.
std::shared_ptr<View> keyboardField(const Driver& driver) {
  auto window = driver.window();
  auto field = window ? window->firstResponder() : nullptr;
  if (field && (dynamic_cast<TextField*>(field.get()) || dynamic_cast<TextView*>(field.get()))) return field;
  return nullptr;
}

const char* hintFor(PresentationKind kind) {
  switch (kind) {
    case PresentationKind::ImagePicker: return " (answer: photo FILE, or cancel)";
    case PresentationKind::ContactsPicker: return " (answer: contact NAME NUMBER, or cancel)";
    case PresentationKind::ImageCropper: return " (answer: crop, or cancel)";
    case PresentationKind::MailComposer: return " (answer: cancel)";
    case PresentationKind::ShareSheet: return " (answer: share KIND, or cancel)";
    case PresentationKind::LocationPermission: return " (answer: allow location, or deny location)";
    case PresentationKind::MicrophonePermission: return " (answer: allow microphone, or deny microphone)";
    default: return "";
  }
}

// The terminal runs no page engine, so a page load would wait for good: a page given as
// HTML text finishes, a page from an address fails as one that cannot be reached does,
// and a note on the page says so until it loads again. True when a load was ended.
constexpr int kConsolePageUnavailable = -1008;
constexpr int kConsolePageNoteTag = 0x7EB0;
constexpr const char* kConsolePageNote = "页面无法打开";

bool endPageLoads(const Driver& driver) {
  bool ended = false;
  for (auto& page : driver.findAll<WebView>()) {
    std::shared_ptr<View> note;
    for (auto& s : page->subviews())
      if (s->tag() == kConsolePageNoteTag) note = s;
    if (!page->isLoading()) continue;
    if (note) note->removeFromSuperview();
    if (!page->loads().empty() && page->loads().back().html) {
      page->finishLoad();
    } else {
      auto label = Label::make(page->bounds(), kConsolePageNote);
      label->setTag(kConsolePageNoteTag);
      label->setTextAlignment(TextAlignment::Center);
      label->setTextColor(Color::rgb(90, 90, 96));
      label->setFont(Font::system(16));
      label->setAutoresizingMask(FlexibleSize);
      page->addSubview(label);
      page->failLoad(kConsolePageUnavailable, kConsolePageNote);
    }
    ended = true;
  }
  return ended;
}

// A waiting share sheet as a person reads it: what it shares, its text a line a line
// (the text's own line breaks, "\r" among them, start new lines), and the kinds it offers.
std::string consoleShareSheetLines(const PendingPresentation& waiting) {
  std::string lines = std::string("  ") + toString(waiting.kind) + ": shares what follows" + hintFor(waiting.kind) + "\n";
  const ShareRequest* request = DeviceServices::current().shareSheet().top();
  if (!request) return lines + "    " + waiting.summary + "\n";
  for (const ShareItem& item : request->items) {
    switch (item.kind) {
      case ShareItem::Kind::Text: {
        lines += "    text:\n";
        std::string line;
        for (size_t i = 0; i <= item.text.size(); ++i) {
          const bool end = i == item.text.size();
          if (end || item.text[i] == '\r' || item.text[i] == '\n') {
            lines += "      " + line + "\n";
            line.clear();
            if (!end && item.text[i] == '\r' && i + 1 < item.text.size() && item.text[i + 1] == '\n') ++i;
          } else {
            line += item.text[i];
          }
        }
        break;
      }
      case ShareItem::Kind::Url: lines += "    address: " + item.text + "\n"; break;
      case ShareItem::Kind::Image:
        lines += "    picture: " + std::to_string(item.image.width()) + " x " + std::to_string(item.image.height()) + "\n";
        break;
    }
  }
  std::string kinds;
  for (const std::string& kind : DeviceServices::current().shareSheet().offered()) kinds += (kinds.empty() ? "" : ", ") + kind;
  return lines + "    kinds: " + kinds + "\n";
}

// Whether the text is in what the share sheet on top shares.
bool consoleShareSheetShows(std::string_view text) {
  if (!DeviceServices::exists()) return false;
  const ShareRequest* request = DeviceServices::current().shareSheet().top();
  if (!request) return false;
  for (const ShareItem& item : request->items)
    if (item.kind != ShareItem::Kind::Image && item.text.find(text) != std::string::npos) return true;
  return false;
}

std::string secondsText(Duration d) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", toSeconds(d));
  return text;
}

}  // namespace

Console::Console(std::ostream& out, ConsoleOptions options, Driver driver)
    : out_(out), options_(std::move(options)), driver_(std::move(driver)) {
  // A refusal names what it speaks of as the screen print does.
  driver_.naming = personName;
  screens_ = options_.carried.screens;
  shotCount_ = options_.carried.shots;
  lines_ = options_.carried.lines;
  // What the phone opened before the console came is no news of a command.
  if (DeviceServices::exists()) openingsSaid_ = DeviceServices::current().urlOpener().openings().size();
}

std::string Console::help() { return kHelp; }

std::string Console::help(const ConsoleOptions& options) {
  std::string text = kHelp;
  for (const auto& command : options.commands) {
    std::string usage = "  " + command.usage;
    if (usage.size() < 24) usage.resize(24, ' ');
    else usage += "  ";
    text += usage + command.description + "\n";
  }
  return text;
}

// ---- The loop

ConsoleOutcome Console::run(std::istream& in) {
  return runLines([&in]() -> std::optional<std::string> {
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    return line;
  });
}

ConsoleOutcome Console::run(ConsoleInput& input) {
  ConsoleOutcome outcome = runLines([this, &input] { return awaitLine(input); });
  // The run loop may go once the console has: nothing wakes it any more.
  input.wakeWhenReadable(nullptr);
  return outcome;
}

ConsoleOutcome Console::runLines(const std::function<std::optional<std::string>()>& nextLine) {
  auto settled = settle(!options_.script);
  auto shown = show();
  if (!settled || !shown) {
    std::string why = !settled ? settled.reason : shown.reason;
    if (options_.script) return {false, lines_, options_.source + ": at the start: " + why, undrawnPictures()};
    out_ << printable(why) << "\n";
  } else if (!options_.script && awaitingReplies()) {
    // The first screen of an opening (the application opened again by `restart` among
    // them) may stand with its wait view while a request is out, as after a command.
    out_ << "(" << kReplyOnItsWay << ")\n";
  }
  // The lines are numbered on from the console before this one, if any.
  int& number = lines_;
  while (!quit_) {
    if (!options_.script) out_ << "> " << std::flush;
    std::optional<std::string> next = nextLine();
    if (!next) {
      if (!options_.script) out_ << "\n";
      break;
    }
    const std::string& line = *next;
    ++number;
    std::string command = trim(line);
    // The command as it may be shown: what it types into a secure field masked.
    const std::string shown = echoed(command);
    if (options_.script && !command.empty() && command[0] != '#') out_ << "> " << printable(shown) << "\n";
    ActionResult r = execute(command);
    if (!r) {
      if (options_.script) {
        out_ << "stopped: " << printable(r.reason) << "\n" << std::flush;
        return {false, number,
                printable(options_.source + ":" + std::to_string(number) + ": " + shown + ": " + r.reason),
                undrawnPictures()};
      }
      out_ << printable(r.reason) << "\n";
    } else if (!r.reason.empty()) {
      out_ << "(" << printable(r.reason) << ")\n";
    }
  }
  out_ << std::flush;
  return {true, number, {}, undrawnPictures()};
}

std::vector<std::string> Console::undrawnPictures() const {
  std::vector<std::string> names;
  for (const auto& [name, screen] : undrawn_) names.push_back(name + " (screen " + std::to_string(screen) + ")");
  return names;
}

std::string Console::echoed(std::string_view line) const {
  static constexpr const char* kMask = "******";
  ConsoleLine split = splitConsoleLine(line);
  if (!split.ok() || split.words.empty()) return trim(line);
  const auto& words = split.words;
  auto shown = [](const Token& word) {
    if (!word.quoted) return word.text;
    std::string quoted = "\"";
    for (char c : word.text) quoted += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    return quoted + "\"";
  };
  const std::string command = lower(words[0].text);
  // What is typed is shown only where it goes into a plain field: typed at something that
  // is no field (a clear button, a number not listed), the console cannot know it was not
  // meant for a secure one, so neither the echo nor the refusal repeats it.
  if (command == "type" && words.size() >= 3 && !isPlainField(words[1]))
    return words[0].text + " " + shown(words[1]) + " " + kMask;
  if (command == "keys" && words.size() >= 2) {
    auto field = keyboardField(driver_);
    auto text = std::dynamic_pointer_cast<TextField>(field);
    if (!field || (text && text->isSecureTextEntry())) return words[0].text + " " + kMask;
  }
  for (const auto& extra : options_.commands) {
    if (lower(extra.name) != command || !extra.masked) continue;
    std::vector<std::string> arguments;
    for (size_t i = 1; i < words.size(); ++i) arguments.push_back(words[i].text);
    std::string out = words[0].text;
    for (const auto& argument : extra.masked(std::move(arguments))) out += " " + argument;
    return out;
  }
  return trim(line);
}

bool Console::isPlainField(const Token& target) const {
  const Resolved resolved = resolve(target);
  if (!resolved.entry || resolved.entry->action != Actionable::Action::Type) return false;
  auto view = resolved.entry->view.lock();
  if (!view) return false;
  auto field = std::dynamic_pointer_cast<TextField>(view);
  return !field || !field->isSecureTextEntry();
}

ActionResult Console::execute(std::string_view line) {
  ConsoleLine split = splitConsoleLine(line);
  if (!split.ok()) return ActionResult::failed(split.error);
  if (split.words.empty()) return ActionResult::done();
  // Replies that came in since last looked at are not counted as out any more.
  repliesWaitedOut();
  return dispatch(split.words);
}

ActionResult Console::dispatch(const std::vector<Token>& words) {
  std::string command = lower(words[0].text);
  // A toast is a step's news: one the person has been shown has had its time once they act
  // again (a script acts at once, without the seconds a person takes, so a toast would
  // otherwise sit on the screens of the steps after its own).
  static const std::vector<std::string> kActing{"tap",   "hold",  "type",    "clear", "keys", "search", "draw",
                                                "pick",  "scroll",  "swipe", "back", "photo",  "contact",
                                                "cancel", "crop",   "allow", "deny", "share"};
  if (std::find(kActing.begin(), kActing.end(), command) != kActing.end())
    if (auto toast = Toast::shown(); toast && toast == shownToast_.lock()) toast->hide();
  if (command == "tap") return tap(words);
  if (command == "hold") return hold(words);
  if (command == "type") return type(words);
  if (command == "clear") return clear(words);
  if (command == "keys") return keys(words);
  if (command == "search") return search(words);
  if (command == "draw") return draw(words);
  if (command == "pick") return pick(words);
  if (command == "scroll") return scroll(words);
  if (command == "swipe") return swipe(words);
  // Commands without arguments refuse a word they would otherwise ignore ("quit now").
  if ((command == "tree" || command == "quit" || command == "exit" || command == "back" || command == "cancel" ||
       command == "crop" || command == "help" || command == "?") &&
      words.size() > 1)
    return ActionResult::failed(words[0].text + " takes no words after it");
  if (command == "tree") {
    out_ << printable(driver_.dumpText());
    return ActionResult::done();
  }
  if (command == "back") return back();
  if (command == "wait") return wait(words);
  if (command == "shot") return shot(words);
  if (command == "photo") return photo(words);
  if (command == "contact") return contact(words);
  if (command == "cancel") return cancel();
  if (command == "crop") return crop();
  if (command == "allow" || command == "deny") return answerPermission(words, command == "allow");
  if (command == "expect") return expect(words);
  if (command == "share") return share(words);
  if (command == "random") return queueRandom(words);
  for (const auto& extra : options_.commands) {
    if (lower(extra.name) != command || !extra.run) continue;
    std::vector<std::string> arguments;
    for (size_t i = 1; i < words.size(); ++i) arguments.push_back(words[i].text);
    if (extra.endsRun) {
      ActionResult result = extra.run(arguments);
      if (result) quit_ = endedByCommand_ = true;
      return result;
    }
    return changed(extra.run(arguments));
  }
  if (command == "help" || command == "?") {
    out_ << help(options_);
    return ActionResult::done();
  }
  if (command == "quit" || command == "exit") {
    quit_ = true;
    return ActionResult::done();
  }
  return ActionResult::failed("unknown command " + inQuotes(words[0].text) + " (help lists the commands)");
}

// After an action: settle, show the new screen; the action's remark is kept, with what
// the phone did outside the application meanwhile (a call placed, a page opened).
ActionResult Console::changed(ActionResult result) {
  if (!result) return result;
  auto settled = settle(!options_.script);
  auto shown = show();
  if (!settled) return ActionResult::failed("done, but " + settled.reason);
  if (!shown) return shown;
  for (const std::string& done : newOpenings())
    result.reason += (result.reason.empty() ? "" : "; ") + done;
  // Interactively the screen may be shown while a request is out (its wait view): the
  // person may act on it meanwhile, and sees it again when the reply changes it.
  if (!options_.script && awaitingReplies())
    result.reason += std::string(result.reason.empty() ? "" : "; ") + kReplyOnItsWay;
  return result;
}

std::vector<std::string> Console::newOpenings() {
  std::vector<std::string> said;
  if (!DeviceServices::exists()) return said;
  const std::vector<UrlOpening>& openings = DeviceServices::current().urlOpener().openings();
  for (size_t i = std::min(openingsSaid_, openings.size()); i < openings.size(); ++i) {
    const UrlOpening& o = openings[i];
    std::string where = o.url;
    if (urlScheme(where) == "tel") {
      where = where.substr(where.find(':') + 1);
      while (where.starts_with("/")) where.erase(0, 1);
      said.push_back(o.opened ? "calls " + where : "the phone cannot call " + where);
    } else {
      said.push_back(o.opened ? "opens " + where : "the phone cannot open " + where);
    }
  }
  openingsSaid_ = openings.size();
  return said;
}

// ---- Settling

bool Console::awaitingReplies() const { return options_.awaitingReplies && options_.awaitingReplies(); }

bool Console::clockBusy() const { return View::animationsInFlight() > 0 || screenMoving(); }

bool Console::screenMoving() const {
  if (options_.holding && options_.holding()) return true;
  auto window = driver_.window();
  if (!window) return false;
  if (inTransition(window->rootScreen())) return true;
  for (auto& sv : driver_.findAll<ScrollView>())
    if (sv->isDecelerating()) return true;
  return false;
}

bool Console::repliesWaitedOut() {
  if (!awaitingReplies()) {
    repliesOutSince_.reset();
    return false;
  }
  const auto now = std::chrono::steady_clock::now();
  if (!repliesOutSince_) repliesOutSince_ = now;
  return !options_.script && now - *repliesOutSince_ >= options_.replyPatience;
}

ActionResult Console::settle() { return settle(false); }

ActionResult Console::settle(bool patient) {
  Runtime& runtime = Runtime::current();
  RunLoop& loop = runtime.runLoop();
  auto limit = std::chrono::steady_clock::now() + options_.settleLimit;
  TimePoint clockLimit = runtime.now() + options_.settleLimit;
  for (;;) {
    runtime.drain();
    driver_.layout();
    bool replies = awaitingReplies();
    // Replies waited for long enough are left to come in later: a screen coming or going
    // still ends, then the screen is shown with its wait view (whose turning, an
    // animation, lasts as long as the request).
    const bool waitedOut = replies && patient && repliesWaitedOut();
    if (waitedOut) replies = false;
    if (!replies && !(waitedOut ? screenMoving() : clockBusy())) {
      if (options_.servePages && options_.servePages()) continue;
      // A page still being fetched is one of the replies out, not a load to end.
      if (!waitedOut && endPageLoads(driver_)) continue;
      return ActionResult::done();
    }
    auto now = std::chrono::steady_clock::now();
    if (now >= limit || (runtime.isVirtual() && runtime.now() >= clockLimit))
      return ActionResult::failed(replies ? "a reply has not come within " + secondsText(options_.settleLimit)
                                          : "the screen is still changing after " + secondsText(options_.settleLimit));
    auto left = std::chrono::duration_cast<Duration>(limit - now);
    if (replies) {
      // Replies come from other threads whatever the clock; the clock stands still meanwhile.
      loop.runUntil([this] { return !awaitingReplies(); }, std::min<Duration>(left, std::chrono::milliseconds(50)));
    } else if (runtime.isVirtual()) {
      auto next = loop.nextTimer();
      if (!next) return ActionResult::failed("the screen is still changing, but nothing is due on the clock");
      runtime.advance(std::max(Duration::zero(), *next - runtime.now()));
    } else {
      loop.runUntil([this, waitedOut] { return waitedOut ? !screenMoving() : !awaitingReplies() && !clockBusy(); },
                    std::min<Duration>(left, std::chrono::milliseconds(20)));
    }
  }
}

// ---- Waiting for a person

std::optional<std::string> Console::awaitLine(ConsoleInput& input) {
  Runtime& runtime = Runtime::current();
  RunLoop& loop = runtime.runLoop();
  // Sleeps until a timer falls due (on the real clock), a task comes from another thread
  // (a reply, the watcher's word that a line has come) or the limit passes, then runs what
  // came.
  auto sleep = [&](Duration limit) {
    input.wakeWhenReadable([&loop] { loop.post([] {}); });
    // What came meanwhile (a reply let in as the screen was printed) is looked at
    // before any sleep: run by the sleep's own first turn, it would wake nothing, and
    // the change would wait out the limit.
    if (loop.runPending() > 0) return;
    bool slept = false;
    loop.runUntil([&slept] { return std::exchange(slept, true); }, limit);
  };
  for (;;) {
    if (auto line = input.take()) {
      // Typed on a terminal read here: the line as it stands, then its end.
      if (input.echoedHere()) out_ << "\r\x1b[K> " << printable(*line) << "\n" << std::flush;
      return line;
    }
    if (input.ended()) return std::nullopt;
    if (input.echoedHere() && input.takeEdited())
      out_ << "\r\x1b[K> " << printable(input.pending()) << std::flush;
    const bool changing = lookAgain(&input);
    if (!runtime.isVirtual()) {
      // Work on its way is looked at again soon.
      sleep(changing ? kLookAgainWhileChanging : std::chrono::hours(1));
    } else if (auto next = loop.nextTimer(); next && (!awaitingReplies() || repliesWaitedOut())) {
      // The virtual clock runs on to what falls due next, as the phone's time passes while
      // a person reads; a reply still to come holds it only until it has been waited out.
      runtime.advance(std::max(Duration::zero(), *next - runtime.now()));
    } else {
      sleep(changing ? kLookAgainWhileChanging : options_.settleLimit);
    }
  }
}

bool Console::lookAgain(const ConsoleInput* input) {
  // On the real clock the work queues hand their results over by themselves; nothing
  // here waits for them, so a line typed meanwhile is not held up.
  Runtime& runtime = Runtime::current();
  if (runtime.isVirtual()) runtime.drain();
  else runtime.runLoop().runPending();
  driver_.layout();
  // Replies out for the patience no longer hold the screen back: what changes meanwhile
  // (another screen's own replies, a timer) is shown while they are on their way. An
  // animation in flight still does: a wait view's turning would print it at every step.
  const bool replies = awaitingReplies();
  if (clockBusy() || (replies && !repliesWaitedOut())) return true;
  if (options_.servePages && options_.servePages()) return true;
  if (!replies && endPageLoads(driver_)) return true;
  if (readingOf(screenText()) == readingOf(shownText_)) return false;
  show();
  // The prompt again, with what the person had typed of the line, so nothing runs unseen.
  out_ << "> " << (input ? printable(input->pending()) : std::string()) << std::flush;
  return false;
}

std::string Console::readingOf(std::string text) {
  // A number that counts (seconds left, a progress) is no news by itself: the next
  // screen shown carries it.
  std::string reading;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (!digit) reading += text[i];
    else if (reading.empty() || reading.back() != '#') reading += '#';
  }
  return reading;
}

// Runs what fell due while the console waited for its line. True when the numbered
// controls are still the ones shown.
bool Console::catchUp() {
  Runtime::current().runLoop().runPending();
  driver_.layout();
  if (awaitingReplies() || clockBusy()) settle(!options_.script);
  return sameControls(controls_, driver_.actionables());
}

// ---- Showing

std::string Console::screenText() const {
  std::string text = driver_.dumpWords();
  // A field can have the keyboard without being listed: say where typing goes.
  if (auto field = keyboardField(driver_)) {
    // Named as the list names it, never by its class or frame.
    std::string where;
    for (const Actionable& a : driver_.actionables())
      if (a.view.lock() == field) {
        where = named(a);
        break;
      }
    // One in plain sight that no touch reaches now (a wait view in front while a request
    // is out) goes by the name it is listed by, with what it holds.
    if (where.empty())
      if (auto window = driver_.window())
        if (auto seen = keyboardEntry(*window)) {
          where = std::string(toString(seen->kind)) + " " + inQuotes(seen->label);
          if (!seen->value.empty()) where += ", which holds " + inQuotes(seen->value);
          where += " (no touch reaches it now)";
        }
    // One kept out of sight (behind a drawn PIN box): what it holds the screen draws its
    // own way (a dot a digit), so as many dots as it holds.
    if (where.empty()) {
      where = "a field kept out of sight";
      if (auto f = std::dynamic_pointer_cast<TextField>(field); f && !f->text().empty())
        where += ", which shows " + inQuotes(f->displayText());
    }
    text += "Keyboard up: keys TEXT types into " + where + "\n";
  }
  if (DeviceServices::exists()) {
    auto pending = DeviceServices::current().pending();
    if (!pending.empty()) text += "Waiting for an answer:\n";
    for (auto& p : pending) {
      if (p.kind == PresentationKind::ShareSheet) text += consoleShareSheetLines(p);
      else text += std::string("  ") + toString(p.kind) + ": " + p.summary + hintFor(p.kind) + "\n";
    }
  }
  return text;
}

ActionResult Console::show() {
  ++screens_;
  controls_ = driver_.actionables();
  for (auto& name : driver_.undrawnPictures()) undrawn_.emplace(name, screens_);
  shownToast_ = Toast::shown();
  shownText_ = screenText();
  // What the application shows may hold control bytes: they are shown, never sent.
  out_ << "\n=== Screen " << screens_ << " ===\n" << printable(shownText_) << std::flush;
  if (options_.shots.empty()) return ActionResult::done();
  std::error_code ec;
  std::filesystem::create_directories(options_.shots, ec);
  char name[32];
  std::snprintf(name, sizeof name, "%03d.png", screens_);
  auto path = options_.shots / name;
  if (!driver_.saveScreenshot(path.string()))
    return ActionResult::failed("cannot write the picture of the screen to " + path.string());
  return ActionResult::done();
}

// ---- Controls

Console::Resolved Console::resolve(const Token& target) const {
  if (!target.quoted)
    if (auto n = numberIn(target.text)) {
      for (auto& a : controls_)
        if (a.number == *n) return {&a, {}};
      if (controls_.empty()) return {nullptr, "there is no [" + std::to_string(*n) + "]: nothing on this screen is numbered"};
      return {nullptr, "there is no [" + std::to_string(*n) + "] on this screen (the numbers go from 1 to " +
                           std::to_string(controls_.size()) + ")"};
    }
  // A person types the words as seen, without the blanks a title may carry around them.
  const std::string text = trimWhitespace(target.text);
  // By the name in the list, else by a text the control shows (a row's title).
  std::vector<const Actionable*> found;
  for (auto& a : controls_)
    if (a.label == text) found.push_back(&a);
  if (found.empty())
    for (auto& a : controls_) {
      auto v = a.view.lock();
      if (!v || a.kind == Actionable::Kind::Segment) continue;
      // A field goes by its whole placeholder too, where it draws it cut.
      auto shows = [&](const View& x) {
        auto field = dynamic_cast<const TextField*>(&x);
        return showsText(x, text, false) || trimWhitespace(oneLine(shownText(x))) == text ||
               (field && trimWhitespace(oneLine(field->placeholder())) == text);
      };
      if (!visibleViews(*v, shows).empty()) found.push_back(&a);
    }
  if (found.size() == 1) return {found[0], {}};
  if (found.size() > 1) {
    std::string numbers;
    for (auto* a : found) numbers += (numbers.empty() ? "[" : ", [") + std::to_string(a->number) + "]";
    return {nullptr, inQuotes(text) + " names " + numbers + "; use the number"};
  }
  if (driver_.findText(text, TextMatch::Containing))
    return {nullptr, inQuotes(text) + " is on the screen, but on nothing a person can act on"};
  return {nullptr, "nothing on the screen shows " + inQuotes(text)};
}

// Nothing when the control the command names is still the one shown under its number or
// text: changed words elsewhere (prices that move) are no reason to refuse. Otherwise the
// new screen is shown, and an interactive command is not carried out (the person looks
// again).
std::optional<ActionResult> Console::screenMoved(const Token& target) {
  if (catchUp()) return std::nullopt;
  std::vector<Actionable> now = driver_.actionables();
  if (!options_.script) {
    const Resolved before = resolve(target);
    if (before.entry) {
      auto same = std::find_if(now.begin(), now.end(), [&](const Actionable& a) { return a.number == before.entry->number; });
      if (same != now.end() && sameControl(*before.entry, *same)) {
        // The numbers now stand for the controls as they are; the command's screen shows them.
        controls_ = std::move(now);
        return std::nullopt;
      }
    }
  }
  show();
  if (options_.script) return std::nullopt;
  return ActionResult::failed("the screen changed before the command; nothing was done (look again above)");
}

Console::Resolved Console::lookUp(const Token& target) {
  if (auto moved = screenMoved(target)) return {nullptr, moved->reason};
  return resolve(target);
}

ActionResult Console::tap(const std::vector<Token>& words) {
  if (words.size() != 2) return ActionResult::failed("tap takes one control: tap 3, or tap \"登录\"");
  auto target = lookUp(words[1]);
  if (!target.entry) return ActionResult::failed(target.error);
  const Actionable& a = *target.entry;
  if (a.action == Actionable::Action::Pick)
    return ActionResult::failed(named(a) + " is a picker: pick " + std::to_string(a.number) + " ROW chooses its row");
  if (a.action == Actionable::Action::Hold)
    return ActionResult::failed(named(a) + " takes no tap, only a long press: hold " + std::to_string(a.number) +
                                " presses it");
  return changed(driver_.perform(a));
}

ActionResult Console::hold(const std::vector<Token>& words) {
  static constexpr const char* kUsage = "hold takes one control and may take the seconds, up to 60: hold 3, hold \"设置\" 2";
  if (words.size() < 2 || words.size() > 3) return ActionResult::failed(kUsage);
  double held = 1;
  if (words.size() == 3) {
    char* end = nullptr;
    held = std::strtod(words[2].text.c_str(), &end);
    if (end == words[2].text.c_str() || *end != '\0' || !std::isfinite(held) || held <= 0 || held > 60)
      return ActionResult::failed(kUsage);
  }
  auto target = lookUp(words[1]);
  if (!target.entry) return ActionResult::failed(target.error);
  const Actionable& a = *target.entry;
  if (a.action == Actionable::Action::Press)
    return ActionResult::failed(named(a) + " is a dialog's button: tap " + std::to_string(a.number) + " presses it");
  auto view = a.view.lock();
  if (!view) return ActionResult::failed("that control is gone (the screen has changed)");
  return changed(driver_.hold(*view, seconds(held)));
}

ActionResult Console::type(const std::vector<Token>& words) {
  if (words.size() < 3) return ActionResult::failed("type needs a field and the text: type 2 13800138000");
  auto target = lookUp(words[1]);
  if (!target.entry) return ActionResult::failed(target.error);
  const Actionable& a = *target.entry;
  if (a.action != Actionable::Action::Type) return ActionResult::failed(named(a) + " is no field; only a field takes typing");
  const std::string text = wordsFrom(words, 2);
  auto view = a.view.lock();
  if (!view) return ActionResult::failed("that control is gone (the screen has changed)");
  if (text.empty()) return changed(driver_.perform(a));
  return changed(typeAnew(a, *view, text));
}

ActionResult Console::typeAnew(const Actionable& field, View& view, std::string_view text) {
  // The field ends holding the text, as when a person empties it and types: what it held
  // goes first (a prefilled number is not appended to), each character through its checks.
  if (!field.value.empty())
    if (ActionResult cleared = driver_.clear(view); !cleared) return cleared;
  return driver_.type(view, text);
}

std::string Console::wordsFrom(const std::vector<Token>& words, size_t first) {
  std::string text;
  for (size_t i = first; i < words.size(); ++i) text += (i > first ? " " : "") + words[i].text;
  return text;
}

ActionResult Console::keys(const std::vector<Token>& words) {
  if (words.size() < 2) return ActionResult::failed("keys needs the text: keys 123456");
  auto field = keyboardField(driver_);
  if (!field) return ActionResult::failed("no keyboard is up (tap a field first, or type N TEXT)");
  const std::string text = wordsFrom(words, 1);
  return changed(driver_.type(*field, text));
}

ActionResult Console::search(const std::vector<Token>& words) {
  if (words.size() < 2) return ActionResult::failed("search takes a search field and may take its text: search 2 朝阳");
  auto target = lookUp(words[1]);
  if (!target.entry) return ActionResult::failed(target.error);
  const Actionable& a = *target.entry;
  if (a.action != Actionable::Action::Type) return ActionResult::failed(named(a) + " is no field; only a field is searched");
  auto view = a.view.lock();
  if (!view) return ActionResult::failed("that control is gone (the screen has changed)");
  const std::string text = wordsFrom(words, 2);
  if (!text.empty()) {
    ActionResult typed = typeAnew(a, *view, text);
    if (!typed) return changed(typed);
  }
  return changed(driver_.pressReturn(*view));
}

ActionResult Console::clear(const std::vector<Token>& words) {
  if (words.size() != 2) return ActionResult::failed("clear takes one field: clear 2");
  auto target = lookUp(words[1]);
  if (!target.entry) return ActionResult::failed(target.error);
  const Actionable& a = *target.entry;
  if (a.action != Actionable::Action::Type) return ActionResult::failed(named(a) + " is no field; only a field is cleared");
  auto view = a.view.lock();
  if (!view) return ActionResult::failed("that control is gone (the screen has changed)");
  return changed(driver_.clear(*view));
}

ActionResult Console::draw(const std::vector<Token>& words) {
  if (words.size() != 2) return ActionResult::failed("draw takes one pad: draw 4");
  auto target = lookUp(words[1]);
  if (!target.entry) return ActionResult::failed(target.error);
  const Actionable& a = *target.entry;
  if (a.action != Actionable::Action::Draw) return ActionResult::failed(named(a) + " is no pad; only a pad is drawn on");
  return changed(driver_.perform(a));
}

ActionResult Console::pick(const std::vector<Token>& words) {
  if (words.size() < 2 || words.size() > 3)
    return ActionResult::failed("pick takes a row, or a picker and its row: pick 5, pick 4 北京");
  auto target = lookUp(words[1]);
  if (!target.entry) return ActionResult::failed(target.error);
  const Actionable& a = *target.entry;
  std::string n = std::to_string(a.number);
  if (a.action == Actionable::Action::Select) {
    if (words.size() == 3) return ActionResult::failed(named(a) + " is a row; pick " + n + " selects it");
    return changed(driver_.perform(a));
  }
  if (a.action == Actionable::Action::Pick) {
    if (words.size() == 2) return ActionResult::failed("which row? pick " + n + " ROW, by its title or number");
    return changed(driver_.perform(a, words[2].text));
  }
  return ActionResult::failed(named(a) + " is neither a row nor a picker; tap " + n + " acts on it");
}

ActionResult Console::scroll(const std::vector<Token>& words) {
  static const std::vector<std::string> kWhere{"down", "up", "left", "right", "top", "end"};
  auto isWhere = [](const Token& t) {
    return !t.quoted && std::find(kWhere.begin(), kWhere.end(), lower(t.text)) != kWhere.end();
  };
  size_t i = 1;
  std::shared_ptr<ScrollView> sv;
  if (i < words.size() && !isWhere(words[i])) {
    auto target = lookUp(words[i]);
    if (!target.entry) return ActionResult::failed(target.error);
    for (auto v = target.entry->view.lock(); v && !sv; v = v->superview()) sv = std::dynamic_pointer_cast<ScrollView>(v);
    if (!sv) return ActionResult::failed(named(*target.entry) + " is in nothing that scrolls");
    ++i;
  }
  std::string where = "down";
  if (i < words.size()) {
    if (!isWhere(words[i]))
      return ActionResult::failed("scroll goes down, up, left, right, top or end, not " + inQuotes(words[i].text));
    where = lower(words[i++].text);
  }
  if (i < words.size()) return ActionResult::failed("scroll takes a control and where: scroll 3 down");

  bool sideways = where == "left" || where == "right";
  auto range = [&](const ScrollView& s) {
    Point min = s.minimumOffset(), max = s.maximumOffset();
    return sideways ? max.x - min.x : max.y - min.y;
  };
  if (!sv) {
    // The biggest list on the screen that scrolls that way, the front-most of equals.
    double best = 0;
    for (auto& s : driver_.findAll<ScrollView>()) {
      if (!s->isScrollEnabled()) continue;
      bool pullable = !sideways && s->refreshHeader() != nullptr;
      if (range(*s) < 0.5 && !pullable) continue;
      Rect r = visibleRect(*s);
      double area = r.width() * r.height();
      if (area >= best && area > 0) best = area, sv = s;
    }
    if (!sv) return ActionResult::failed("nothing on this screen scrolls " + where);
  }
  if ((where == "top" || where == "end") && range(*sv) < 0.5) sideways = true;

  Rect vis = visibleRect(*sv);
  double step = std::round((sideways ? vis.width() : vis.height()) * 0.8);
  Point o = sv->contentOffset(), min = sv->minimumOffset(), max = sv->maximumOffset();
  double at = sideways ? o.x : o.y, lo = sideways ? min.x : min.y, hi = sideways ? max.x : max.y;
  double by = 0;
  // Sideways, a finger that reaches the end pushes a little past it before it lifts
  // (content that bounces follows it; a swipe row rests open only beyond its width).
  if (where == "right" && step > hi - at && hi - at >= 0.5 && sv->bounces()) by = hi - at + kSidewaysOvershoot;
  else if (where == "down" || where == "right") by = std::min(step, hi - at);
  else if (where == "up" || where == "left") by = -std::min(step, at - lo);
  else if (where == "top") by = lo - at;
  else by = hi - at;
  if (std::abs(by) < 0.5) {
    // Taken to its top where it stands already: nothing moves (only `up` pulls).
    if (where == "top") return ActionResult::done("at its top already");
    // At the top already: a pull, as a finger does to refresh.
    if (where == "up" && sv->refreshHeader() && !sv->refreshHeader()->isRefreshing()) {
      ActionResult pulled = driver_.scroll(*sv, {0, -(RefreshHeader::kHeight + 16)});
      // A list that shows its empty view over itself: the finger pulls the empty view,
      // and the list under it refreshes as a pull on it would.
      if (!pulled && coveredByPlainView(*sv)) {
        sv->refreshHeader()->beginRefreshing();
        pulled = ActionResult::done("pulled down over the list's empty view");
      }
      return changed(pulled);
    }
    if (where == "up") {
      if (auto pulled = pullDownAtTop(*sv)) return *pulled;
    }
    // At the bottom already: pulled up past the end and let go, which asks a paged list
    // for its next page.
    if (where == "down" && !sideways && sv->bounces()) {
      ActionResult pulled = driver_.scroll(*sv, {0, kPullPastEnd});
      if (pulled && pulled.reason.empty()) pulled.reason = "pulled past the end";
      return changed(pulled);
    }
    const char* edge = where == "down" || where == "end" ? (sideways ? "right end" : "bottom")
                       : where == "right"                ? "right end"
                       : where == "left"                 ? "left end"
                                                         : "top";
    return ActionResult::failed(describe(*sv) + " is at its " + edge + " already");
  }
  return changed(driver_.scroll(*sv, sideways ? Point{by, 0} : Point{0, by}));
}

// Whether what lies over the middle of the list is a plain view that takes no touch of
// its own (an empty view laid over the list), not a control, a dialog or a tile.
bool Console::coveredByPlainView(const ScrollView& sv) const {
  auto window = driver_.window();
  if (!window) return false;
  Rect vis = visibleRect(sv);
  if (vis.isEmpty()) return false;
  auto hit = window->hitTest({vis.midX(), vis.midY()});
  if (!hit || hit->isDescendantOf(sv)) return false;
  for (auto v = hit; v; v = v->superview()) {
    if (v.get() == sv.superview().get()) return true;
    if (dynamic_cast<const Control*>(v.get()) || !v->gestureRecognizers().empty() || dynamic_cast<const Dialog*>(v.get()))
      return false;
  }
  return false;
}

ActionResult Console::swipe(const std::vector<Token>& words) {
  if (words.size() != 3 || words[2].quoted || (lower(words[2].text) != "left" && lower(words[2].text) != "right"))
    return ActionResult::failed("swipe takes a row or control and a side: swipe 3 left");
  auto target = lookUp(words[1]);
  if (!target.entry) return ActionResult::failed(target.error);
  auto view = target.entry->view.lock();
  if (!view) return ActionResult::failed(named(*target.entry) + " has gone");
  const bool left = lower(words[2].text) == "left";
  // A row that slides sideways on a surface of its own: the finger drags the surface to
  // its end and a little past it, which leaves the row open (or shut).
  for (auto& sv : visibleViews(*view, [](const View& x) { return dynamic_cast<const ScrollView*>(&x) != nullptr; })) {
    auto& s = static_cast<ScrollView&>(*sv);
    Point min = s.minimumOffset(), max = s.maximumOffset();
    if (max.x - min.x < 0.5 || !s.isScrollEnabled()) continue;
    double at = s.contentOffset().x;
    double by = left ? max.x - at + kSidewaysOvershoot : min.x - at;
    if (std::abs(left ? max.x - at : at - min.x) < 0.5)
      return ActionResult::failed(named(*target.entry) + " is " + (left ? "open" : "shut") + " already");
    return changed(driver_.scroll(s, {by, 0}));
  }
  // Only what moves under a sideways stroke is swiped: a row that offers deletion, a
  // list that scrolls sideways, a stroke the screen itself watches for. Anything else
  // would take the stroke and do nothing.
  if (!takesSidewaysStroke(*view, left))
    return ActionResult::failed(named(*target.entry) + " moves under no sideways stroke; swipe opens or shuts a row" +
                                (target.entry->action == Actionable::Action::Tap
                                     ? ", tap " + std::to_string(target.entry->number) + " acts on it"
                                     : std::string{}));
  return changed(driver_.swipe(*view, left ? -kSwipeLength : kSwipeLength));
}

// Whether a stroke across the view, from its edge as a finger makes it, reaches something
// that moves with it: a row of a list that offers deletion (to the left; to the right
// while it offers it), a surface that scrolls sideways, or a swipe or pan the screen
// watches for, on the way up from where the finger lands.
bool Console::takesSidewaysStroke(const View& view, bool left) const {
  auto window = driver_.window();
  if (!window) return false;
  const Rect r = visibleRect(view);
  auto hit = window->hitTest({left ? r.maxX() - 10 : r.minX() + 10, r.midY()});
  if (!hit || !hit->isDescendantOf(view)) return false;
  bool controlTaken = false;
  for (auto v = hit; v; v = v->superview()) {
    if (!controlTaken)
      for (auto& g : v->gestureRecognizers()) {
        if (!g->isEnabled()) continue;
        if (dynamic_cast<const PanGesture*>(g.get())) return true;
        if (auto s = dynamic_cast<const SwipeGesture*>(g.get());
            s && s->direction == (left ? SwipeDirection::Left : SwipeDirection::Right))
          return true;
      }
    if (auto c = dynamic_cast<const Control*>(v.get()); c && c->isEnabled()) controlTaken = true;
    if (auto sv = std::dynamic_pointer_cast<ScrollView>(v);
        sv && sv->isScrollEnabled() && sv->maximumOffset().x - sv->minimumOffset().x >= 0.5)
      return true;
    if (auto cell = std::dynamic_pointer_cast<TableCell>(v)) {
      auto table = cell->tableView();
      auto path = table ? table->indexPathForCell(*cell) : std::nullopt;
      if (!path) continue;
      if (!left) {
        if (cell->isShowingDeleteConfirmation()) return true;
        continue;
      }
      if (table->offersDeletion(*path)) return true;
    }
  }
  return false;
}

// A list at its top pulled down as a finger does: past the top by a little more than a
// search bar's height, then let go (the content bounces back).
std::optional<ActionResult> Console::pullDownAtTop(ScrollView& sv) {
  if (!sv.bounces() || !sv.isScrollEnabled()) return std::nullopt;
  return changed(driver_.scroll(sv, {0, -kPullDistance}));
}

ActionResult Console::back() {
  auto bars = driver_.findAll<NavigationBar>();
  if (!bars.empty()) {
    auto& bar = bars.back();
    if (auto& b = bar->backButton(); b && isVisible(*b)) return changed(driver_.tap(*b));
    // Screens that draw their own back button put it first among the left items; a left
    // item that is something else (a tab's "搜索") is no way back and is left alone.
    for (auto& v : bar->leftItemViews())
      if (auto b = std::dynamic_pointer_cast<Button>(v); b && isVisible(*b)) {
        // Said by the name the list gives it, as a person sees it.
        std::string label;
        for (const Actionable& a : driver_.actionables())
          if (a.view.lock() == b) label = a.label;
        if (!isBackButton(*b) && !isBackName(label)) continue;
        auto r = driver_.tap(*b);
        if (r) r.reason = label.empty() ? "tapped the bar's left button" : "tapped the bar's left button, " + inQuotes(label);
        return changed(r);
      }
  }
  // Screens that draw their own top bar keep their back button at its left end.
  if (auto b = ownBackButton(driver_)) return changed(driver_.tap(*b));
  // Elsewhere, the button or tap area the list calls "返回" (a back arrow drawn as a
  // picture that takes a tap, the older home's user panel's) is the one a person takes for it.
  for (const Actionable& a : driver_.actionables()) {
    if ((a.kind != Actionable::Kind::Button && a.kind != Actionable::Kind::Tile) || !isBackName(a.label)) continue;
    auto r = driver_.perform(a);
    if (r) r.reason = "tapped " + inQuotes(a.label);
    return changed(r);
  }
  return ActionResult::failed("there is no back button on this screen");
}

// ---- Time and pictures

ActionResult Console::wait(const std::vector<Token>& words) {
  char* end = nullptr;
  double s = words.size() >= 2 ? std::strtod(words[1].text.c_str(), &end) : -1;
  if (words.size() < 2 || end == words[1].text.c_str() || *end != '\0' || !std::isfinite(s) || s < 0 || s > 3600)
    return ActionResult::failed("wait takes the seconds, up to 3600, and may take a text to wait for: wait 2");
  const std::string text = wordsFrom(words, 2);
  Runtime& runtime = Runtime::current();
  // Waiting for a text: a reader found, a card read, a reply shown. On the real clock
  // the run loop looks after every event. A page fetched meanwhile is put in its view and
  // the screen laid out before it is read, as before the screen is shown: a page's words
  // come in no other way.
  auto shows = [&] {
    if (text.empty()) return false;
    if (options_.servePages) options_.servePages();
    driver_.layout();
    return onScreen(text);
  };
  bool found = shows();
  if (!runtime.isVirtual()) {
    if (text.empty()) runtime.runLoop().runUntil([] { return false; }, seconds(s));
    else if (!found) found = runtime.runLoop().runUntil(shows, seconds(s));
  } else {
    // On the virtual clock time moves from one timer to the next (in small steps while a
    // text is looked for), and what the phone sends meanwhile goes out and is answered
    // before time moves on, as on a phone, where a request takes moments of the seconds
    // waited: a poll that falls due carries what it carries to the service then, not at
    // the end of the wait. Replies come from other threads whatever the clock, so the
    // clock stands still while one is on its way; one that does not come within the
    // settle limit no longer holds it for the rest of the wait.
    RunLoop& loop = runtime.runLoop();
    const auto step = std::chrono::milliseconds(100);
    const auto limit = runtime.now() + seconds(s);
    bool repliesWaitedOut = false;
    while (!found && runtime.now() < limit) {
      TimePoint to = limit;
      if (!text.empty()) to = std::min(to, runtime.now() + step);
      if (auto next = loop.nextTimer()) to = std::min(to, std::max(*next, runtime.now()));
      runtime.advance(to - runtime.now());
      const auto replyLimit = std::chrono::steady_clock::now() + options_.settleLimit;
      while (!repliesWaitedOut && awaitingReplies()) {
        if (std::chrono::steady_clock::now() >= replyLimit) {
          repliesWaitedOut = true;
          break;
        }
        loop.runUntil([this] { return !awaitingReplies(); }, std::chrono::milliseconds(50));
      }
      runtime.drain();
      found = shows();
    }
  }
  auto result = changed(ActionResult::done());
  if (!text.empty() && !found)
    return ActionResult::failed(inQuotes(text) + " did not come on the screen within " + words[1].text + " s");
  return result;
}

ActionResult Console::shot(const std::vector<Token>& words) {
  if (words.size() > 2) return ActionResult::failed("shot takes one file name: shot login.png");
  // A file named goes where a command-line program puts it: a relative name in the working
  // folder. Without a name, into the shots folder, else beside the run's log.
  const std::filesystem::path runFolder =
      !options_.runFolder.empty()
          ? options_.runFolder
          : std::filesystem::temp_directory_path() / ("tarnwel-shots-" + std::to_string(::getpid()));
  std::filesystem::path path;
  if (words.size() == 2) {
    std::error_code ec;
    path = std::filesystem::absolute(words[1].text, ec);
    if (ec) return ActionResult::failed("cannot write " + words[1].text + ": " + ec.message());
  } else {
    char name[32];
    std::snprintf(name, sizeof name, "shot-%03d.png", ++shotCount_);
    path = (!options_.shots.empty() ? options_.shots : runFolder) / name;
  }
  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
  }
  if (!driver_.saveScreenshot(path.string())) return ActionResult::failed("cannot write " + path.string());
  return ActionResult::done("saved " + path.string());
}

ActionResult Console::photo(const std::vector<Token>& words) {
  if (words.size() != 2) return ActionResult::failed("photo takes a picture file: photo card.jpg");
  if (!DeviceServices::exists() || DeviceServices::current().imagePicker().pending().empty())
    return ActionResult::failed("no image picker is waiting for a picture");
  std::filesystem::path file(words[1].text);
  if (file.is_relative() && !options_.baseFolder.empty()) file = options_.baseFolder / file;
  auto picture = imageFromFile(file.string());
  if (!picture) return ActionResult::failed("cannot read a PNG or JPEG picture from " + words[1].text);
  if (!DeviceServices::current().imagePicker().supply(std::move(*picture)))
    return ActionResult::failed("the image picker did not take the picture");
  return changed(ActionResult::done());
}

ActionResult Console::crop() {
  if (!DeviceServices::exists() || DeviceServices::current().imageCropper().pending().empty())
    return ActionResult::failed("no image cropper is waiting");
  if (!DeviceServices::current().imageCropper().crop())
    return ActionResult::failed("the image cropper did not take the frame");
  return changed(ActionResult::done());
}

ActionResult Console::contact(const std::vector<Token>& words) {
  if (words.size() != 3) return ActionResult::failed("contact takes a name and a number: contact 张三 13800138000");
  if (!DeviceServices::exists() || DeviceServices::current().contactsPicker().pending().empty())
    return ActionResult::failed("no contacts picker is waiting for a person");
  Person person;
  person.firstName = words[1].text;
  person.phones.push_back({"mobile", words[2].text});
  if (!DeviceServices::current().contactsPicker().choose(person, ContactProperty::Phone))
    return ActionResult::failed("the contacts picker did not take the person");
  return changed(ActionResult::done());
}

ActionResult Console::cancel() {
  if (DeviceServices::exists()) {
    auto& device = DeviceServices::current();
    if (!device.imagePicker().pending().empty() && device.imagePicker().cancel()) return changed(ActionResult::done());
    if (!device.contactsPicker().pending().empty() && device.contactsPicker().cancel())
      return changed(ActionResult::done());
    if (!device.imageCropper().pending().empty() && device.imageCropper().cancel())
      return changed(ActionResult::done());
    if (!device.mailComposer().pending().empty() && device.mailComposer().finish(MailResult::Cancelled))
      return changed(ActionResult::done());
    if (!device.shareSheet().pending().empty() && device.shareSheet().cancel()) return changed(ActionResult::done());
  }
  // An action sheet: its cancel button, else it goes as a tap beside it would take it away.
  if (auto sheet = driver_.actionSheet()) {
    int index = sheet->cancelButtonIndex();
    if (index >= 0) return changed(driver_.pressSheetButton(index));
    sheet->dismiss(-1);
    return changed(ActionResult::done());
  }
  return ActionResult::failed(
      "nothing is waiting to be cancelled (cancel closes a picker, an action sheet, the mail composer or the share "
      "sheet)");
}

ActionResult Console::answerPermission(const std::vector<Token>& words, bool grant) {
  const std::string verb = grant ? "allow" : "deny";
  if (words.size() > 2) return ActionResult::failed(verb + " takes what is asked, or nothing: " + verb + " microphone");
  const std::string what = words.size() == 2 ? lower(words[1].text) : "";
  if (!what.empty() && what != "location" && what != "microphone")
    return ActionResult::failed(verb + " answers location or microphone, not " + inQuotes(words[1].text));
  if (DeviceServices::exists()) {
    auto& device = DeviceServices::current();
    // Unnamed: the question asked last (the microphone's, when both wait).
    if (what != "location" && device.microphone().isAsking() && device.microphone().answer(grant))
      return changed(ActionResult::done());
    if (what != "microphone" && device.location().isAsking() && device.location().answerAuthorisation(grant))
      return changed(ActionResult::done());
  }
  return ActionResult::failed(what.empty() ? "no permission question is waiting"
                                           : "no " + what + " permission question is waiting");
}

ActionResult Console::expect(const std::vector<Token>& words) {
  if (words.size() < 2) return ActionResult::failed("expect takes the text to find: expect 登录");
  const std::string text = wordsFrom(words, 1);
  if (onScreen(text)) return ActionResult::done();
  return ActionResult::failed(inQuotes(text) + " is not on the screen");
}

bool Console::onScreen(std::string_view text) const {
  // What the console prints, and only that: words something in front covers are not read.
  if (consoleShareSheetShows(text)) return true;
  auto window = driver_.window();
  if (!window) return false;
  auto has = [text](const std::string& shown) { return shown.find(text) != std::string::npos; };
  const std::vector<std::string> words = windowWords(*window);
  if (std::any_of(words.begin(), words.end(), has)) return true;
  if (auto message = toastMessage(*window); message && has(*message)) return true;
  const std::vector<Actionable> controls = driver_.actionables();
  return std::any_of(controls.begin(), controls.end(), [&](const Actionable& a) { return has(a.label) || has(a.value); });
}

// ---- The share sheet and the random source

ActionResult Console::share(const std::vector<Token>& words) {
  static constexpr const char* kUsage =
      "share takes one kind and, for the chat app, how the person leaves it (sent unless said, cancelled or "
      "failed): share chatapp.session cancelled";
  if (words.size() != 2 && words.size() != 3) return ActionResult::failed(kUsage);
  const std::optional<int> answer = words.size() == 3 ? shareAnswerCode(lower(words[2].text)) : kShareAnswerSent;
  if (!answer) return ActionResult::failed(kUsage);
  if (!DeviceServices::exists() || DeviceServices::current().shareSheet().pending().empty())
    return ActionResult::failed("no share sheet is waiting");
  ShareSheet& sheet = DeviceServices::current().shareSheet();
  const std::vector<std::string> offered = sheet.offered();
  if (std::find(offered.begin(), offered.end(), words[1].text) == offered.end()) {
    std::string kinds;
    for (const std::string& kind : offered) kinds += (kinds.empty() ? "" : ", ") + kind;
    return ActionResult::failed("the share sheet does not offer " + inQuotes(words[1].text) + " (it offers: " + kinds + ")");
  }
  if (!sheet.choose(words[1].text, true, *answer))
    return ActionResult::failed("the share sheet did not take " + inQuotes(words[1].text));
  return changed(ActionResult::done());
}

ActionResult Console::queueRandom(const std::vector<Token>& words) {
  static constexpr const char* kUsage =
      "random takes the values the next 32-bit random draws return, whole numbers from 0 to 4294967295: random 3 0 7 1";
  if (words.size() < 2) return ActionResult::failed(kUsage);
  std::vector<uint32_t> values;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& text = words[i].text;
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
      return ActionResult::failed(kUsage);
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (value > UINT32_MAX) return ActionResult::failed(kUsage);
    values.push_back(static_cast<uint32_t>(value));
  }
  Runtime::current().random().queueDraws(values);
  return ActionResult::done();
}

}  // namespace kit
