#pragma once
// A scripted player: waits for named UI objects and presses them through the UI root, the way
// a finger would (a tap at the object's centre, hit-tested), so the shipped buttons and their
// real click path run. It looks once after every frame.
//
// A script is one command a line; "#" starts a comment. A TARGET is a path of names split by
// "/", each a UI object's name or a quoted text it shows ("同意"); the path's names are the
// object's ancestors in order, not necessarily its direct parents; a name ending in "*" matches
// the names that begin with the rest. A quoted text matches the object's raw text (colour
// markup and all) or the text as shown: variables filled in, markup left out ("金币不足" is a
// tip shown as "[color=#FF0000]金币不足[/color]"). "A | B" means either. Every command but
// login, frames and end may take a time limit in seconds of wall time right after its name
// (default 30): "wait 60 Main".
//   login                        into the game as the default session does, on a first run
//                                (consent, the channel's login) or a later one (the saved
//                                account logs in by itself), until the main screen shows
//   wait TARGET                  until one of the targets shows
//   click TARGET                 until one of the targets can be pressed, then press it
//   check TARGET                 press a check box that is not selected (waits like click)
//   type TARGET TEXT             type into an input: its text is replaced by TEXT
//   expect TARGET TEXT           the target shows and its text contains TEXT
//   frames N                     let N frames pass
//   if [not] TARGET ... end      the lines between run only when a target shows (or none does)
// Every command first waits until the client is quiet: no web exchange under way for a few
// frames, so a press never races an answer (a saved account logging in by itself, say).
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Object;
}

namespace app {

class Player {
 public:
  enum class State { Running, Done, Failed };
  // Frames without a web exchange under way before the client counts as quiet.
  static constexpr int kQuietFrames = 3;

  // The script's commands, or nothing with the line and the reason in `error`.
  static std::optional<Player> Parse(std::string_view script, std::string* error);
  // The session that the client plays by default: login, then the main screen's idle battle.
  static std::string_view DefaultScript();
  // What the login command runs.
  static std::string_view LoginScript();

  // Runs what the screen allows now; call once after each frame.
  State Step();
  State state() const { return state_; }
  // Why the script failed ("line N: …").
  const std::string& error() const { return error_; }
  // One line per command done, for the run's report.
  const std::vector<std::string>& done() const { return done_; }

  struct Segment {
    bool byText = false;
    std::string value;
  };
  using Target = std::vector<Segment>;
  // The topmost shown object that the target names, or nullptr.
  static ui::Object* Find(const Target& target);
  // Whether a tap at the object's centre lands on it (or inside it) now.
  static bool Pressable(const ui::Object& object);
  // The text an object shows: a text field's with its variables filled in, without markup.
  static std::string Shown(const ui::Object& object);

 private:
  enum class Op { Wait, Click, Check, Type, Expect, Frames, If, IfNot, End };
  struct Command {
    Op op = Op::Wait;
    int line = 0;
    std::string source;
    double seconds = 30;
    long frames = 0;
    std::vector<Target> targets;  // alternatives
    std::string text;
    size_t end = 0;  // an if's matching end
    bool skip = false;  // an if whose lines do not run
  };
  using WallClock = std::chrono::steady_clock;

  // Whether the command finished; false to look again after the next frame.
  bool Run(Command& command);
  ui::Object* FindAny(const Command& command, bool pressable) const;
  void Fail(const Command& command, const std::string& why);
  void Next();

  std::vector<Command> commands_;
  size_t at_ = 0;
  State state_ = State::Running;
  std::string error_;
  std::vector<std::string> done_;
  int quietFrames_ = 0;
  int looks_ = 0;  // at the command under way
  long framesLeft_ = -1;
  std::optional<WallClock::time_point> since_;
};

}  // namespace app
