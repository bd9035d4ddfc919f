/*
 * Turns bracket markup into a flat list of styled runs in one pass from left to right. MarkupRuns
 * cuts the text at its brackets, hands plain stretches to Reader::Add and bracket contents to
 * Reader::Tag, which keeps a stack of the styles to go back to. What Tag refuses is read on as
 * ordinary text.
 */
#include "platform/render/markup.h"

#include <charconv>
#include <optional>

namespace render {

namespace {

// Each pair of digits is one channel: "#FF8000" gives 1, 0.502, 0 and, without a fourth pair,
// alpha 1. The end pointer is checked as well as the error code, because from_chars accepts the
// "1" of "1G" and stops there.
std::optional<engine::Color> HexColor(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    unsigned v = 0;
    auto [end, ec] = std::from_chars(hex.data() + i * 2, hex.data() + i * 2 + 2, v, 16);
    if (ec != std::errc() || end != hex.data() + i * 2 + 2) return std::nullopt;
    c[i] = static_cast<float>(v) / 255.0f;
  }
  return engine::Color{c[0], c[1], c[2], c[3]};
}

struct Reader {
  const TextStyle& base;
  std::vector<TextRun> runs;
  std::vector<std::pair<std::string, TextStyle>> open;  // tag, style before it

  const TextStyle& style() const { return open.empty() ? base : current; }
  TextStyle current;

  void Add(std::string_view text) {
    if (text.empty()) return;
    const TextStyle& s = style();
    // Equal neighbours are joined, so an escaped bracket or a refused tag does not split its text
    // into several runs.
    if (!runs.empty() && !runs.back().image && runs.back().style == s) {
      runs.back().text.append(text);
      return;
    }
    runs.push_back({std::string(text), s, false});
  }

  // True when the tag was understood.
  bool Tag(std::string_view tag) {
    if (!tag.empty() && tag.front() == '/') {
      std::string_view name = tag.substr(1);
      // Searched from the innermost tag outwards. Closing an outer tag also drops those opened
      // inside it: after "[b][i]x[/b]" the text is neither bold nor italic.
      for (size_t i = open.size(); i > 0; --i) {
        if (open[i - 1].first != name) continue;
        current = open[i - 1].second;
        open.resize(i - 1);
        return true;
      }
      return name == "color" || name == "size" || name == "b" || name == "i" || name == "u" || name == "url" ||
             name == "font";  // a stray close tag is dropped
    }
    size_t eq = tag.find('=');
    std::string_view name = tag.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : tag.substr(eq + 1);
    TextStyle next = style();
    if (name == "color") {
      auto c = HexColor(value);
      if (!c) return false;
      next.color = *c;
    } else if (name == "size") {
      int n = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (ec != std::errc() || end != value.data() + value.size() || n <= 0 || n > 1000) return false;
      next.size = n;
    } else if (name == "b") {
      next.bold = true;
    } else if (name == "i") {
      next.italic = true;
    } else if (name == "u" || name == "url") {
      next.underline = true;
    } else if (name == "font") {
      // one font for everything
    } else {
      return false;
    }
    // The style is saved before `current` changes, since this is what the close tag brings back.
    open.emplace_back(std::string(name), style());
    current = next;
    return true;
  }
};

}  // namespace

std::vector<TextRun> PlainRuns(std::string_view text, const TextStyle& base) {
  if (text.empty()) return {};
  return {TextRun{std::string(text), base, false}};
}

std::vector<TextRun> MarkupRuns(std::string_view text, const TextStyle& base) {
  Reader r{base, {}, {}, base};
  size_t i = 0, plain = 0;
  auto flush = [&](size_t upTo) {
    r.Add(text.substr(plain, upTo - plain));
    plain = upTo;
  };
  while (i < text.size()) {
    if (text[i] != '[') {
      ++i;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '[') {  // an escaped bracket
      // The first bracket goes out with the text before it and the second is skipped: "a[[b" reads
      // "a[b".
      flush(i + 1);
      i += 2;
      plain = i;
      continue;
    }
    size_t close = text.find(']', i);
    if (close == std::string_view::npos) break;
    std::string_view tag = text.substr(i + 1, close - i - 1);
    if (tag == "img") {
      size_t end = text.find("[/img]", close);
      flush(i);
      // The url is taken raw up to "[/img]", or to the end of the text when that is absent.
      std::string_view url = text.substr(close + 1, (end == std::string_view::npos ? text.size() : end) - close - 1);
      r.runs.push_back({std::string(url), r.style(), true});
      i = end == std::string_view::npos ? text.size() : end + 6;
      plain = i;
      continue;
    }
    flush(i);
    if (r.Tag(tag)) {
      i = close + 1;
      plain = i;
    } else {
      // Scanning goes on right behind the bracket, so in "[x[b]" the tag "x[b" is refused but
      // "[b]" is still found.
      ++i;  // not markup: the bracket is text
    }
  }
  flush(text.size());
  return std::move(r.runs);
}

}  // namespace render
