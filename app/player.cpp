/*
 * Turns a text script into a flat list of commands and plays it against the UI, a step per frame.
 * Parsing cuts a line into words and the words into targets, and gives an if the index of its end,
 * so playing needs just a position and a jump. Step passes the current command to Run until Run
 * reports it finished, then Next clears the counters that belong to that command. Apart from
 * frames and end, a command acts once the network has been quiet for kQuietFrames steps, and a
 * press by click or check starts that count again.
 */
#include "app/player.h"

#include <cstdlib>

#include "platform/ui/ui.h"
#include "platform/web/transport.h"

namespace app {
namespace {

// What the login command runs.
constexpr std::string_view kLoginScript = R"(# Into the game. A later run's saved account logs in by itself while the player waits.
wait 60 LoginZup | Main
if LoginZup
  if okGButton
    check okGButton
  end
  click zupLogin | quikLogin | velmikQuikLogin | gorvelQuikLogin | druxLogin
  # Without a consent box the player consents in a dialog, then presses again.
  if "同意"
    click "同意"
    click quikLogin
  end
end
wait 60 Main
)";

constexpr std::string_view kDefaultScript = R"(login
# The idle battle runs on the main screen.
frames 300
)";

// Words split by blanks; a quoted run is part of its word and may hold blanks.
std::vector<std::string> Words(std::string_view line, std::string* error) {
  std::vector<std::string> words;
  std::string word;
  // `any` is true while a word is under way, so a run of blanks yields no empty words.
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
      // The quote marks stay in the word, because ParseTarget needs them to tell a text from a
      // name.
      word += c;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else if (!quoted && c == '#' && !any) {
      // A "#" opens a comment just at the start of a word: `a #b` ends after `a`, while `a#b` is
      // one word.
      break;
    } else {
      word += c;
      any = true;
    }
  }
  if (quoted) *error = "a quote is not closed";
  if (any) words.push_back(word);
  return words;
}

// Drops every quote mark, so a text argument cannot hold one; `""` gives an empty text.
std::string Unquoted(const std::string& word) {
  std::string out;
  for (char c : word)
    if (c != '"') out += c;
  return out;
}

// `a/"b/c"` gives the name a and the text b/c, as a slash inside quotes does not split. Empty
// parts, as in `a//b`, `/a` or `a/`, make the whole target invalid.
std::optional<Player::Target> ParseTarget(const std::string& word) {
  Player::Target target;
  std::string part;
  bool quoted = false, hadQuote = false;
  auto flush = [&]() -> bool {
    if (part.empty()) return false;
    target.push_back({hadQuote, part});
    part.clear();
    hadQuote = false;
    return true;
  };
  for (char c : word) {
    if (c == '"') {
      quoted = !quoted;
      hadQuote = true;
    } else if (c == '/' && !quoted) {
      if (!flush()) return std::nullopt;
    } else {
      part += c;
    }
  }
  if (!flush()) return std::nullopt;
  return target;
}

// The number must fill the whole word: `60` and `0.5` pass, `60s` and `-1` do not. `value` is
// written even when the result is false.
bool IsNumber(const std::string& word, double& value) {
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  return !word.empty() && *end == '\0' && value >= 0;
}

// A name ending in "*" matches every name that begins with the rest; a text matches the raw
// text or the shown one.
bool Matches(const ui::Object& o, const Player::Segment& s) {
  if (s.byText) return o.text() == s.value || Player::Shown(o) == s.value;
  const std::string& have = o.name();
  // "Main*" compares the first four characters; a lone "*" matches every name.
  if (!s.value.empty() && s.value.back() == '*')
    return have.compare(0, s.value.size() - 1, s.value, 0, s.value.size() - 1) == 0;
  return have == s.value;
}

// Depth-first search in which `i` is the part of the target still to be matched. A hidden object
// rules out its whole subtree. For a/b in the tree a > x > b, a matches part 0, x is searched for
// part 1, and b completes the target.
ui::Object* FindIn(ui::Object& o, const Player::Target& target, size_t i) {
  if (!o.internalVisible()) return nullptr;
  const bool here = Matches(o, target[i]);
  // Returned before its children are looked at, so of two nested matches the outer one wins.
  if (here && i + 1 == target.size()) return &o;
  const size_t next = here ? i + 1 : i;
  if (auto* c = dynamic_cast<ui::Component*>(&o)) {
    const auto& kids = c->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)  // topmost first
      if (ui::Object* found = FindIn(**it, target, next)) return found;
  }
  return nullptr;
}

bool Inside(const ui::Object* o, const ui::Object& ancestor) {
  for (; o != nullptr; o = o->parent())
    if (o == &ancestor) return true;
  return false;
}

// Half the size is a point in the object's own coordinates; HitTest and Click are given root
// coordinates.
engine::Vector2 Centre(const ui::Object& o) { return o.LocalToRoot(o.size() / 2); }

std::string Show(const Player::Target& target) {
  std::string out;
  for (const auto& s : target) {
    if (!out.empty()) out += '/';
    out += s.byText ? "\"" + s.value + "\"" : s.value;
  }
  return out;
}

}  // namespace

std::string_view Player::DefaultScript() { return kDefaultScript; }
std::string_view Player::LoginScript() { return kLoginScript; }

std::string Player::Shown(const ui::Object& o) {
  const auto* field = dynamic_cast<const ui::TextField*>(&o);
  return ui::RichText::StripMarkup(field != nullptr ? field->displayText() : o.text());
}

std::optional<Player> Player::Parse(std::string_view script, std::string* error) {
  Player player;
  // Indices into commands_, not pointers, since the vector moves its elements as it grows. Used as
  // a stack, so an end closes the innermost if.
  std::vector<size_t> open;  // unfinished ifs
  int number = 0;
  auto fail = [&](const std::string& why) -> std::optional<Player> {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return std::nullopt;
  };
  while (!script.empty()) {
    ++number;
    const size_t cut = script.find('\n');
    std::string_view line = script.substr(0, cut);
    // A last line without a newline leaves nothing behind, which ends the loop.
    script = cut == std::string_view::npos ? std::string_view{} : script.substr(cut + 1);
    std::string why;
    std::vector<std::string> words = Words(line, &why);
    if (!why.empty()) return fail(why);
    if (words.empty()) continue;
    Command c;
    c.line = number;
    const std::string op = words[0];
    size_t at = 1;
    double number_ = 0;
    c.source = std::string(line.substr(line.find_first_not_of(" \t")));
    if (op == "wait") c.op = Op::Wait;
    else if (op == "click") c.op = Op::Click;
    else if (op == "check") c.op = Op::Check;
    else if (op == "type") c.op = Op::Type;
    else if (op == "expect") c.op = Op::Expect;
    else if (op == "frames") c.op = Op::Frames;
    else if (op == "if") c.op = Op::If;
    else if (op == "end") c.op = Op::End;
    else if (op != "login") return fail("unknown command \"" + op + "\"");

    // The login script must hold no login line itself, or this call would recurse without end.
    if (op == "login") {
      if (words.size() != 1) return fail("login takes nothing");
      // The built-in login's commands, reported under this line.
      std::optional<Player> login = Parse(kLoginScript, error);
      if (!login) return std::nullopt;
      const size_t base = player.commands_.size();
      for (Command& inner : login->commands_) {
        inner.line = number;
        inner.source = "login: " + inner.source;
        // The inner ends count from the login's own first command, so they shift with it: with two
        // commands before it, an inner end of 4 becomes 6.
        if (inner.op == Op::If || inner.op == Op::IfNot) inner.end += base;
        player.commands_.push_back(std::move(inner));
      }
      continue;
    }

    if (c.op == Op::End) {
      if (words.size() != 1) return fail("end takes nothing");
      if (open.empty()) return fail("end without if");
      // The end is stored as a command too, so this is its own index, and a skipped if resumes
      // just after it.
      player.commands_[open.back()].end = player.commands_.size();
      open.pop_back();
      player.commands_.push_back(c);
      continue;
    }
    if (c.op == Op::Frames) {
      if (words.size() != 2 || !IsNumber(words[1], number_) || number_ != static_cast<long>(number_))
        return fail("frames needs a whole number");
      c.frames = static_cast<long>(number_);
      player.commands_.push_back(c);
      continue;
    }
    // "not" comes before the time limit: `if not 5 Main` parses, `if 5 not Main` is taken as two
    // targets and refused.
    if (c.op == Op::If && at < words.size() && words[at] == "not") {
      c.op = Op::IfNot;
      ++at;
    }
    // A bare number here is read as the limit, so an object whose name is a number has to be named
    // by a path or a text.
    if (at < words.size() && IsNumber(words[at], number_)) {
      c.seconds = number_;
      ++at;
    }
    const bool withText = c.op == Op::Type || c.op == Op::Expect;
    const size_t last = withText ? words.size() - 1 : words.size();
    // Exactly one target and one text, so type and expect take no "|" alternatives, and a text
    // with blanks must be quoted.
    if (withText && words.size() != at + 2) return fail(op + " needs a target and a text");
    // True at the start and after a "|". This refuses `| a`, `a | | b` and `a b` inside the loop,
    // and a trailing `a |` after it.
    bool wantTarget = true;
    for (size_t i = at; i < last; ++i) {
      if (words[i] == "|") {
        if (wantTarget) return fail("\"|\" needs a target on both sides");
        wantTarget = true;
        continue;
      }
      if (!wantTarget) return fail("two targets need a \"|\" between them");
      auto target = ParseTarget(words[i]);
      if (!target) return fail("an empty name in \"" + words[i] + "\"");
      c.targets.push_back(std::move(*target));
      wantTarget = false;
    }
    if (c.targets.empty() || wantTarget) return fail(op + " needs a target");
    if (withText) c.text = Unquoted(words.back());
    // Taken before the push, so it is the index the if is about to get.
    if (c.op == Op::If || c.op == Op::IfNot) open.push_back(player.commands_.size());
    player.commands_.push_back(std::move(c));
  }
  if (!open.empty()) {
    // `fail` reports `number`, which by now is the last line, so it is set back to the line of the
    // innermost open if.
    number = player.commands_[open.back()].line;
    return fail("if without end");
  }
  return player;
}

ui::Object* Player::Find(const Target& target) {
  // FindIn reads target[0] without checking, so an empty target has to stop here.
  if (target.empty()) return nullptr;
  return FindIn(ui::Root::inst(), target, 0);
}

// A hit on a child counts, as a button's label may lie on top of it; a hit on something that
// covers the object does not.
bool Player::Pressable(const ui::Object& object) {
  ui::Root& root = ui::Root::inst();
  if (!root.CanReach(object)) return false;
  ui::Object::Ptr landed = root.HitTest(Centre(object));
  return landed && Inside(landed.get(), object);
}

// Alternatives are tried in script order. Find gives one object per target, so when that one
// cannot be pressed the next alternative is tried, not another match of the same target.
ui::Object* Player::FindAny(const Command& command, bool pressable) const {
  for (const Target& target : command.targets)
    if (ui::Object* o = Find(target); o && (!pressable || Pressable(*o))) return o;
  return nullptr;
}

void Player::Fail(const Command& command, const std::string& why) {
  state_ = State::Failed;
  error_ = "line " + std::to_string(command.line) + " (" + command.source + "): " + why;
}

void Player::Next() {
  ++at_;
  since_.reset();
  framesLeft_ = -1;
  looks_ = 0;
}

Player::State Player::Step() {
  if (state_ != State::Running) return state_;
  // Counts calls, which is why Step must run once per frame; a single exchange under way sets it
  // back to zero.
  quietFrames_ = web::InFlight() == 0 ? quietFrames_ + 1 : 0;
  // Commands that need no frame run back to back.
  while (state_ == State::Running && at_ < commands_.size()) {
    Command& command = commands_[at_];
    // The clock starts at the first look, so the wait for a quiet network counts against the limit
    // as well.
    if (!since_) since_ = WallClock::now();
    if (!Run(command)) {
      // Time alone does not fail a command; it also needs more than kQuietFrames looks. After a
      // click, `wait 0 Main` is looked at with quiet counts 0, 1, 2 and 3, and so gets one real
      // search before it fails on the fourth look.
      if (state_ == State::Running && command.op != Op::Frames && ++looks_ > kQuietFrames &&
          std::chrono::duration<double>(WallClock::now() - *since_).count() > command.seconds) {
        std::string names;
        for (const Target& t : command.targets) names += (names.empty() ? "" : " | ") + Show(t);
        Fail(command, quietFrames_ < kQuietFrames ? "the client was still waiting for the network after " +
                                                        std::to_string(static_cast<int>(command.seconds)) + " s"
                                                  : names + (command.op == Op::Expect ? " did not show \"" + command.text + "\"" : " did not come") + " within " +
                                                        std::to_string(static_cast<int>(command.seconds)) + " s");
      }
      return state_;
    }
    if (command.op != Op::End) done_.push_back(command.source);
    // Lands on the end, and Next then steps past it.
    if (command.skip) at_ = command.end;
    Next();
  }
  if (state_ == State::Running) state_ = State::Done;
  return state_;
}

bool Player::Run(Command& command) {
  if (command.op == Op::End) return true;
  if (command.op == Op::Frames) {
    // With `frames 2` the first look sets 2 and leaves 1, the second leaves 0 and the third
    // finishes, two steps later. `frames 0` finishes at once.
    if (framesLeft_ < 0) framesLeft_ = command.frames;
    return framesLeft_-- == 0;
  }
  if (quietFrames_ < kQuietFrames) return false;
  switch (command.op) {
    case Op::Wait: return FindAny(command, false) != nullptr;
    case Op::If:
    case Op::IfNot: {
      const bool shown = FindAny(command, false) != nullptr;
      // An if looks once and does not wait for its target, so its time limit covers just the wait
      // for quiet. With the target shown, `if` gives skip false and `if not` gives skip true.
      command.skip = shown != (command.op == Op::If);
      return true;
    }
    case Op::Click:
    case Op::Check: {
      ui::Object* o = FindAny(command, true);
      if (o == nullptr) return false;
      auto* button = dynamic_cast<ui::Button*>(o);
      // A box already selected is left alone, since a press could clear it. A target that is no
      // button is pressed regardless.
      if (command.op == Op::Check && button != nullptr && button->selected()) return true;
      if (!ui::Root::inst().Click(Centre(*o))) {
        // Fail has changed the state, so the false returned next does not make Step replace this
        // message with a timeout.
        Fail(command, "the press at the centre of " + o->name() + " reached no button");
        return false;
      }
      quietFrames_ = 0;  // the press may send; look again after the answer
      return true;
    }
    case Op::Type: {
      // An object that is no text input counts as not there, so the command runs into its time
      // limit.
      auto* input = dynamic_cast<ui::TextInput*>(FindAny(command, true));
      if (input == nullptr) return false;
      ui::Root::inst().Click(Centre(*input));
      if (!input->Type(command.text)) {
        Fail(command, input->name() + " takes no text");
        return false;
      }
      return true;
    }
    case Op::Expect: {
      ui::Object* o = FindAny(command, false);
      return o != nullptr && (o->text().find(command.text) != std::string::npos ||
                              Shown(*o).find(command.text) != std::string::npos);
    }
    default: return true;
  }
}

}  // namespace app
