/*
 * Writes the visible part of an object tree as indented text, one object per line, and holds the
 * default font string. Dump walks the tree depth first, taking each object's text from Shown and,
 * on request, its bounds from Box. Reset clears shared state such as the root, the packages and
 * the font.
 */
#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/engine/scene.h"
#include "platform/ui/ui.h"

namespace ui {

namespace {

std::string& Font() {
  static auto* font = new std::string();  // never destroyed: outlives static destructors
  return *font;
}

// Keeps each object on one line of the dump: a line break becomes a backslash and an n, and a
// quote gets a backslash.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '"') out += "\\\"";
    else out += c;
  }
  return out + "\"";
}

std::string Shown(const Object& o) {
  switch (o.kind()) {
    case Kind::Text:
    case Kind::RichText:
    case Kind::Input: return static_cast<const TextField&>(o).displayText();
    case Kind::Image:
    case Kind::Loader: return o.icon();
    case Kind::Graph: {
      // A graph shows the name of its wrapper's target, or nothing when either is null.
      auto& w = static_cast<const Graph&>(o).wrapper();
      return w && w->target() ? w->target()->name() : std::string{};
    }
    default: return o.text();
  }
}

// The object's bounds in root coordinates, rounded to whole units: " at=X,Y size=WxH".
void Box(const Object& o, std::ostringstream& out) {
  const engine::Vector2 s = o.size();
  float left = 0, top = 0, right = 0, bottom = 0;
  bool first = true;
  // Rotation can make any corner the outermost, so all four are mapped. A 100x20 object at 10,10
  // turned 90 degrees about its local origin spans x -10 to 10 and y 10 to 110, printed as
  // at=-10,10 size=20x100.
  for (engine::Vector2 corner : {engine::Vector2{0, 0}, {s.x, 0}, {0, s.y}, {s.x, s.y}}) {
    const engine::Vector2 p = o.LocalToRoot(corner);
    left = first ? p.x : std::min(left, p.x);
    top = first ? p.y : std::min(top, p.y);
    right = first ? p.x : std::max(right, p.x);
    bottom = first ? p.y : std::max(bottom, p.y);
    first = false;
  }
  out << " at=" << std::lround(left) << ',' << std::lround(top) << " size=" << std::lround(right - left) << 'x'
      << std::lround(bottom - top);
}

void Dump(const Object& o, int depth, bool boxes, std::ostringstream& out) {
  // A hidden object takes its whole subtree with it, even children that are visible themselves.
  if (!o.internalVisible()) return;
  out << std::string(static_cast<size_t>(depth) * 2, ' ') << KindName(o.kind()) << ' ' << Quote(o.name());
  if (boxes) Box(o, out);
  if (o.sortingOrder() != 0) out << " order=" << o.sortingOrder();
  if (std::string shown = Shown(o); !shown.empty()) out << " text=" << Quote(shown);
  if (auto* b = dynamic_cast<const Button*>(&o); b && b->selected()) out << " selected";
  if (auto* combo = dynamic_cast<const ComboBox*>(&o); combo && combo->selectedIndex() >= 0)
    out << " value=" << Quote(combo->value());
  if (auto* list = dynamic_cast<const List*>(&o)) out << " items=" << list->numItems();
  if (!o.touchable()) out << " untouchable";
  if (auto* c = dynamic_cast<const Component*>(&o)) {
    // Prints name=index:page, for example tab=1:shop.
    for (auto& ctrl : c->controllers())
      out << ' ' << ctrl->name() << '=' << ctrl->selectedIndex() << ':' << ctrl->selectedPage();
    out << '\n';
    for (auto& child : c->children()) Dump(*child, depth + 1, boxes, out);
  } else {
    out << '\n';
  }
}

}  // namespace

const std::string& DefaultFont() { return Font(); }
void SetDefaultFont(std::string font) { Font() = std::move(font); }

std::string DumpTree(const Object& root, bool boxes) {
  std::ostringstream out;
  Dump(root, 0, boxes, out);
  return out.str();
}

std::string DumpTree(bool boxes) { return DumpTree(Root::inst(), boxes); }

void Reset() {
  Root::ResetInstance();
  Package::RemoveAllPackages();
  ResetTicker();
  Button::clickHook().Clear();
  Font().clear();
  // With no node set, Parking() goes back to one it makes itself.
  SetParking(nullptr);
}

}  // namespace ui
