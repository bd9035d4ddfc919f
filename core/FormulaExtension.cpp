/*
 * Evaluates arithmetic text with a recursive-descent parser, and turns numbers into coloured or
 * shortened text. Formula makes one Parser per expression and calls Run once, since the position
 * and error are kept in the parser. Each grammar level calls the next tighter one, which gives the
 * operators their precedence, and an empty optional passes up through the levels as failure.
 */
#include "core/FormulaExtension.h"

#include <charconv>
#include <cmath>

#include "core/StringExtension.h"
#include "platform/engine/log.h"

namespace {

// Recursive descent over: expr = term {(+|-) term}; term = unary {(*|/) unary};
// unary = (+|-) unary | primary; primary = number | "(" expr ")".
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<double> Run() {
    auto value = Expr();
    SkipBlanks();
    // Expr stops at the first character it cannot use, so the ")" left over in "1+2)" is caught
    // here.
    if (value && pos_ != text_.size()) return Fail("unexpected character");
    if (value && !std::isfinite(*value)) return Fail("the result is not finite");
    return value;
  }

  const std::string& error() const { return error_; }

 private:
  // Keeps long runs of "(" or signs from exhausting the stack. A number inside 255 parentheses
  // reaches depth 256 and passes; one more pair fails.
  static constexpr int kMaxDepth = 256;

  std::optional<double> Fail(const char* why) {
    if (error_.empty()) error_ = std::string(why) + " at offset " + std::to_string(pos_);
    return std::nullopt;
  }

  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }

  bool Accept(char c) {
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  std::optional<double> Expr() {
    auto left = Term();
    // Folding each operand into left at once makes equal operators group from the left: 10-4-3 is
    // 6-3, so 3.
    while (left) {
      if (Accept('+')) {
        auto right = Term();
        if (!right) return std::nullopt;
        *left += *right;
      } else if (Accept('-')) {
        auto right = Term();
        if (!right) return std::nullopt;
        *left -= *right;
      } else {
        break;
      }
    }
    return left;
  }

  std::optional<double> Term() {
    auto left = Unary();
    while (left) {
      if (Accept('*')) {
        auto right = Unary();
        if (!right) return std::nullopt;
        *left *= *right;
      } else if (Accept('/')) {
        auto right = Unary();
        if (!right) return std::nullopt;
        // Floating-point division by zero would give infinity or NaN without any error.
        if (*right == 0) return Fail("division by zero");
        *left /= *right;
      } else {
        break;
      }
    }
    return left;
  }

  std::optional<double> Unary() {
    // Parentheses and stacked signs both recurse through here, so one counter covers them. A
    // failure leaves depth_ raised, which is harmless because it ends the parse.
    if (++depth_ > kMaxDepth) return Fail("nested too deeply");
    std::optional<double> value;
    if (Accept('-')) {
      value = Unary();
      if (value) *value = -*value;
    } else if (Accept('+')) {
      value = Unary();
    } else {
      value = Primary();
    }
    --depth_;
    return value;
  }

  std::optional<double> Primary() {
    if (Accept('(')) {
      auto value = Expr();
      if (!value) return std::nullopt;
      if (!Accept(')')) return Fail("missing )");
      return value;
    }
    SkipBlanks();
    // Taken after the blanks, as from_chars does not skip them.
    size_t start = pos_;
    bool digits = false, point = false;
    for (; pos_ < text_.size(); ++pos_) {
      char c = text_[pos_];
      if (c >= '0' && c <= '9') {
        digits = true;
      } else if (c == '.' && !point) {
        point = true;
      } else {
        break;
      }
    }
    if (!digits) return Fail(pos_ == text_.size() ? "missing operand" : "unexpected character");
    double value = 0;
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    // from_chars ignores the locale, so the decimal sign is always a point. A number too large for
    // a double ends as "bad number".
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last) return Fail("bad number");
    return value;
  }

  std::string_view text_;
  size_t pos_ = 0;
  int depth_ = 0;
  std::string error_;
};

}  // namespace

std::string FormulaExtension::Numdesc(int num) {
  std::string text = std::to_string(num);
  // Zero goes with the negatives.
  return num <= 0 ? StringExtension::Red(text) : StringExtension::Green(text);
}

std::string FormulaExtension::Numdispose(int64_t num) {
  std::string t = std::to_string(num);
  // Negative numbers also return here in full, however large.
  if (num < 1000) return t;
  size_t n = t.size();
  std::string head;
  // Digits are cut, not rounded: 1999 gives "1.9", 12345 gives "12" and 123456 gives "123", all
  // with symbol[0], while 1234567 gives "1.2" with symbol[1]. The longest int64_t has 19 digits
  // and reaches symbol[5].
  switch (n % 3) {
    case 2: head = t.substr(0, 2); break;
    case 0: head = t.substr(0, 3); break;
    default: head = {t[0], '.', t[1]}; break;
  }
  return head.append(symbol[(n - 1) / 3 - 1]);
}

std::string FormulaExtension::Numdispose(int32_t num) { return Numdispose(static_cast<int64_t>(num)); }

engine::Vector2 FormulaExtension::GetExtendedPoint(engine::Vector2 start, engine::Vector2 end,
                                                   float distance) {
  // The distance counts from start, not from end: from (0,0) towards (3,4), 10 gives (6,8).
  return start + (end - start).normalized() * distance;
}

std::optional<double> FormulaExtension::Formula(std::string_view expression) {
  Parser parser(expression);
  auto value = parser.Run();
  if (!value) engine::Log::Error("Formula: the expression has no value (" + parser.error() + ")");
  return value;
}
