#pragma once
// The toolkit's bracket markup read into runs of styled text: [color=#RRGGBB] (or #RRGGBBAA),
// [size=N], [b], [i], [u], [url=..] (underlined), [img]..[/img] (a picture in the line) and
// "[[" for a literal bracket. Unknown tags stay as text; an unclosed tag runs to the end.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace render {

struct TextStyle {
  engine::Color color;
  int size = 24;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool operator==(const TextStyle&) const = default;
};

struct TextRun {
  std::string text;  // for an image run: its url
  TextStyle style;
  bool image = false;
};

// Plain text: one run (newlines kept).
std::vector<TextRun> PlainRuns(std::string_view text, const TextStyle& base);
// Marked-up text.
std::vector<TextRun> MarkupRuns(std::string_view text, const TextStyle& base);

}  // namespace render
