#pragma once
// The console: the phone in a terminal. It shows the screen as a person reads it, its
// words and then every control a person can act on, numbered (`tree` prints the whole
// view tree), and reads what the person does, one command a line:
//
//   tap N, hold N [SECONDS], type N TEXT, clear N, keys TEXT, search N [TEXT], draw N,
//   pick N [ROW], scroll [N] [down|up|left|right|top|end], swipe N left|right, back,
//   wait SECONDS [TEXT], shot [FILE], photo FILE, contact NAME NUMBER, crop, cancel,
//   share KIND, random V..., allow|deny [WHAT], expect TEXT, tree, help, quit
//
// and the commands the host adds (ConsoleOptions::commands).
//
// N is a number of the list shown last, or the control's text in quotes (tap "登录"),
// which keeps scripts working when the numbering changes. After each change the run
// loop runs until the screen has settled (no animation, no screen change in progress,
// no reply on its way, nothing the host says a person waits out), then the new screen
// is shown. Interactively, replies are waited for only a short while (replyPatience): a
// request still out then leaves the screen shown as it stands, its wait view on it, and
// the next command is taken while the reply is on its way; the screen is shown again
// when the reply changes it. A script waits for every reply. Interactively, a command
// that cannot be carried out is explained and the console goes on; a script stops
// there, with the reason.
//
// Lines from a stream (a script, a test's text) are read as the console needs them and
// the application stands still between them; when the line comes, what fell due
// meanwhile runs first. Should that have changed the numbered controls, the new screen is
// shown and an interactive command is not carried out. Lines from a descriptor (the
// terminal) come when a person types them: meanwhile the run loop turns, timers fire and
// replies are handled, and when that changes what a person reads (more than a number
// counting), the screen is shown again.
#include "kit/core/Time.h"
#include "kit/testing/ConsoleLine.h"
#include "kit/testing/Driver.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class ConsoleInput;
class Toast;

// A command the host adds to the console's own: "reader 3" plugs a simulated reader in
// the demo run. The handler gets the words after the name; what it changes is settled
// and shown like any other command.
struct ConsoleCommand {
  std::string name;
  std::string usage;        // "reader KIND" as the help list shows it
  std::string description;  // one line
  std::function<ActionResult(const std::vector<std::string>& arguments)> run;
  // The arguments as a script's transcript may show them (a PIN or a card number
  // masked); empty: as typed.
  std::function<std::vector<std::string>(std::vector<std::string> arguments)> masked{};
  // The command ends the console's run once it has been carried out (the host goes on
  // from there: the application closed and opened again), showing no screen of its own.
  bool endsRun = false;
};

// Where a console that ended on a command ending its run left its counts, so that the
// console after it goes on numbering: the script's lines, the screens and the shots.
struct ConsoleCounts {
  int lines = 0;
  int screens = 0;
  int shots = 0;
};

struct ConsoleOptions {
  // Script mode: each command is echoed, and the first one that cannot be carried out
  // (a failed expect among them) ends the run. What is typed into a secure field or on
  // a keyboard up for one (a password, the PIN pad) is echoed masked.
  bool script = false;
  // Names the input in the reason a script stopped ("examples/login.tw:4: ...").
  std::string source = "input";
  // Relative picture files (photo FILE) are read from here, the script's folder;
  // empty: the working directory.
  std::filesystem::path baseFolder{};
  // A PNG of every screen shown is written here as 001.png, 002.png...; empty: none.
  std::filesystem::path shots{};
  // The run's own folder (where its log goes): `shot` without a file name writes there
  // when no shots folder is given; empty: a folder of the run's own under the system's
  // temporary folder. (`shot FILE` puts a relative FILE in the working folder.)
  std::filesystem::path runFolder{};
  // Work the screen waits for that ends off the clock: replies on their way.
  std::function<bool()> awaitingReplies{};
  // Something on the clock a person waits out before acting: a launch picture.
  std::function<bool()> holding{};
  // Serves the web views' page loads (a page host); true when it started or ended
  // something. Without it, loads of HTML text finish and loads from addresses fail.
  std::function<bool()> servePages{};
  // The host's commands, after the console's own in the help list.
  std::vector<ConsoleCommand> commands{};
  // How long settling may take (real time; on a virtual clock, also clock time).
  Duration settleLimit = std::chrono::seconds(30);
  // Interactively (not a script), how long replies on their way are waited for (real
  // time) before the screen is shown as it stands and the next command is taken.
  Duration replyPatience = std::chrono::seconds(2);
  // Counts carried over from the console before this one in the same run.
  ConsoleCounts carried{};
};

struct ConsoleOutcome {
  bool ok = true;
  int line = 0;          // the line the run ended at
  std::string reason{};  // why a script stopped: "<source>:<line>: <command>: <reason>"
  // Every picture name a screen shown asked for that nothing could draw (it was shown as
  // the placeholder tile), with the first screen that showed it: "sell_prompt (screen 12)".
  std::vector<std::string> undrawnPictures{};
};

class Console final {
public:
  // Over the key window of the current ui context; a Runtime must exist.
  explicit Console(std::ostream& out, ConsoleOptions options = {}, Driver driver = {});

  // Settles and shows the screen, then carries out the input's lines until quit, its
  // end or, in script mode, the first line that cannot be carried out.
  ConsoleOutcome run(std::istream& in);
  // The same over lines a person types: the run loop turns while none has come (on a
  // virtual clock, time runs on to each timer in turn).
  ConsoleOutcome run(ConsoleInput& input);

  // One line: a command, a comment ('#' first) or nothing. A command that changes
  // something is followed by settling and the new screen.
  ActionResult execute(std::string_view line);
  // Runs the loop until the screen has settled, within the limit.
  ActionResult settle();
  // Prints the screen, numbers its controls anew and writes the shot, if any.
  ActionResult show();

  bool hasQuit() const { return quit_; }
  // The controls as numbered on the screen shown last.
  const std::vector<Actionable>& controls() const { return controls_; }
  int screensShown() const { return screens_; }
  // The counts a console after this one goes on from.
  ConsoleCounts counts() const { return {lines_, screens_, shotCount_}; }
  // The run ended on a command that ends it (ConsoleCommand::endsRun).
  bool endedByCommand() const { return endedByCommand_; }
  // The pictures the screens shown so far could not draw, as ConsoleOutcome lists them.
  std::vector<std::string> undrawnPictures() const;

  // The line as a script's transcript shows it: text for a secure field masked.
  std::string echoed(std::string_view line) const;
  // The console's commands; with the options, the host's as well.
  static std::string help();
  static std::string help(const ConsoleOptions& options);

private:
  using Token = ConsoleWord;
  struct Resolved {
    const Actionable* entry = nullptr;
    std::string error;
  };

  ConsoleOutcome runLines(const std::function<std::optional<std::string>()>& nextLine);
  // The next line, the run loop turning until it comes; nothing at the end.
  std::optional<std::string> awaitLine(ConsoleInput& input);
  // Runs what fell due and, once the screen has settled, shows it again when what a
  // person reads on it changed. True while it is still changing.
  bool lookAgain(const ConsoleInput* input = nullptr);
  // How often a screen still changing is looked at again while a person reads.
  static constexpr Duration kLookAgainWhileChanging = std::chrono::milliseconds(20);
  // The screen as show() prints it, and that text with its numbers left out.
  std::string screenText() const;
  static std::string readingOf(std::string text);

  ActionResult dispatch(const std::vector<Token>& words);
  ActionResult changed(ActionResult result);
  // What the phone opened since last said, as the console says it: "calls 400-820-6688",
  // "opens https://…".
  std::vector<std::string> newOpenings();
  Resolved resolve(const Token& target) const;
  // Whether the target is a field that shows what it holds (not secure).
  bool isPlainField(const Token& target) const;
  bool catchUp();
  std::optional<ActionResult> screenMoved(const Token& target);
  // The control a command names, on the screen as it is when the command runs: refused
  // (error set) when the screen moved under the command or nothing answers to the name.
  Resolved lookUp(const Token& target);
  bool clockBusy() const;
  // A screen coming or going, a list gliding, a launch picture: what the clock must end
  // before a screen is shown even while a reply is out (unlike an animation in flight,
  // which may be a wait view turning for as long as the request is out).
  bool screenMoving() const;
  bool awaitingReplies() const;
  // Settles as settle() does, but when patient (an interactive run) replies out for the
  // patience are waited for no longer: the screen is left as it stands once no screen is
  // moving (a push still ends; a wait view's turning holds nothing), and the replies
  // come in later.
  ActionResult settle(bool patient);
  // Whether the replies on their way have been out, as far as seen, for the patience
  // (never in a script); notes when they went out, and forgets it once none is out.
  bool repliesWaitedOut();

  ActionResult tap(const std::vector<Token>& words);
  ActionResult hold(const std::vector<Token>& words);
  ActionResult type(const std::vector<Token>& words);
  // Empties the field when it holds something, then types the text into it.
  ActionResult typeAnew(const Actionable& field, View& view, std::string_view text);
  ActionResult clear(const std::vector<Token>& words);
  ActionResult keys(const std::vector<Token>& words);
  ActionResult search(const std::vector<Token>& words);
  // The words from `first` on, joined by single spaces: the text a command takes.
  static std::string wordsFrom(const std::vector<Token>& words, size_t first);
  ActionResult draw(const std::vector<Token>& words);
  ActionResult pick(const std::vector<Token>& words);
  ActionResult scroll(const std::vector<Token>& words);
  // "scroll N up" at the top of a list without a refresh header.
  static constexpr double kPullDistance = 60;
  std::optional<ActionResult> pullDownAtTop(ScrollView& sv);
  // "scroll N down" at the end of a list: far enough past the end for the next page.
  static constexpr double kPullPastEnd = 80;
  bool coveredByPlainView(const ScrollView& sv) const;
  ActionResult swipe(const std::vector<Token>& words);
  bool takesSidewaysStroke(const View& view, bool left) const;
  ActionResult back();
  ActionResult wait(const std::vector<Token>& words);
  ActionResult shot(const std::vector<Token>& words);
  ActionResult photo(const std::vector<Token>& words);
  ActionResult contact(const std::vector<Token>& words);
  ActionResult cancel();
  ActionResult crop();
  ActionResult answerPermission(const std::vector<Token>& words, bool grant);
  ActionResult expect(const std::vector<Token>& words);
  // Whether the text is in what the console prints as the screen: a view's text, the
  // words a picture carries, a control's name, what the share sheet shares.
  bool onScreen(std::string_view text) const;
  // The share sheet and the random source (share KIND, random V...).
  ActionResult share(const std::vector<Token>& words);
  ActionResult queueRandom(const std::vector<Token>& words);

  std::ostream& out_;
  ConsoleOptions options_;
  Driver driver_;
  std::vector<Actionable> controls_;
  int screens_ = 0;
  // Picture name -> the first screen that could not draw it.
  std::map<std::string, int> undrawn_;
  // The toast on the screen shown last.
  std::weak_ptr<Toast> shownToast_;
  // What the screen shown last printed.
  std::string shownText_;
  int shotCount_ = 0;
  // How many of the device's address openings have been said.
  size_t openingsSaid_ = 0;
  // Since when replies have been on their way, as far as seen.
  std::optional<std::chrono::steady_clock::time_point> repliesOutSince_{};
  bool quit_ = false;
  bool endedByCommand_ = false;
  // The lines read so far, those of the consoles before this one included.
  int lines_ = 0;
};

}  // namespace kit
