/*
 * Walks a UI tree as it stands and lists layout faults: touch areas that differ from what is
 * drawn, leave the screen or are covered, and texts that show markup or do not fit. Check runs one
 * Walker over the tree, which carries the visible clip down and gathers breaches in `out`.
 * CheckEveryPage repeats that for the other pages of the shown controllers and puts each page
 * back. Text sizes come from the callbacks in Options, which MeasuredBy fills from a renderer;
 * without them text fields count at full size and no cut texts are reported.
 */
#include "tests/support/layout_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <set>

#include "platform/render/renderer.h"
#include "platform/ui/ui.h"

namespace layoutcheck {

namespace {

// Holds two corners in root coordinates, not a corner and a size. A box with no width or height,
// or with swapped edges, counts as empty.
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  float w() const { return x1 - x0; }
  float h() const { return y1 - y0; }
  Box Union(const Box& o) const {
    // An empty box must not take part, since a default one sits at (0, 0) and would stretch the
    // result to the origin.
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  Box Intersect(const Box& o) const {
    // Boxes that do not meet give swapped edges: 0..10 with 20..30 becomes 20..10, which empty()
    // recognises.
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  bool Within(const Box& o, float tol) const {
    return x0 >= o.x0 - tol && y0 >= o.y0 - tol && x1 <= o.x1 + tol && y1 <= o.y1 + tol;
  }
  bool Same(const Box& o, float tol) const {
    return std::abs(x0 - o.x0) <= tol && std::abs(y0 - o.y0) <= tol && std::abs(x1 - o.x1) <= tol &&
           std::abs(y1 - o.y1) <= tol;
  }
};

std::string Num(float v) {
  char buf[32];
  // Rounds to one decimal, and %g drops a trailing zero: 12.34 gives "12.3" and 12.0 gives "12".
  std::snprintf(buf, sizeof buf, "%g", std::round(v * 10) / 10);
  return buf;
}

std::string Describe(const Box& b) {
  return Num(b.w()) + " x " + Num(b.h()) + " at (" + Num(b.x0) + ", " + Num(b.y0) + ")";
}

// The object's own area in root coordinates (its axis-aligned bounds when turned).
Box BoxOf(const ui::Object& o) {
  // All four corners are needed because a turned object can have any of them outermost: 100 x 20
  // turned by 90 degrees covers 20 x 100.
  const engine::Vector2 c[4] = {o.LocalToRoot({0, 0}), o.LocalToRoot({o.width(), 0}), o.LocalToRoot({0, o.height()}),
                                o.LocalToRoot(o.size())};
  Box b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (auto& p : c) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

bool Shown(const ui::Object& o) { return !o.disposed() && o.internalVisible() && o.alpha() > 0.001f; }

const ui::Component* AsComponent(const ui::Object& o) { return dynamic_cast<const ui::Component*>(&o); }

// A label, button or combo box without parts draws its own box with its title.
bool Bare(const ui::Object& o) {
  auto* c = AsComponent(o);
  return c && c->numChildren() == 0 &&
         (o.kind() == ui::Kind::Label || o.kind() == ui::Kind::Button || o.kind() == ui::Kind::ComboBox ||
          o.kind() == ui::Kind::ProgressBar);
}

bool IsText(const ui::Object& o) {
  return o.kind() == ui::Kind::Text || o.kind() == ui::Kind::RichText || o.kind() == ui::Kind::Input;
}

// A touch target: an object that takes clicks, or an item of a list that listens to them.
bool Touchable(const ui::Root& root, const ui::Object& o) {
  if (&o == &root || !root.CanReach(o)) return false;
  auto* list = dynamic_cast<const ui::List*>(o.parent());
  return o.clickable() || (list && !list->onClickItem.empty());
}

// An object counts as inside itself, and a null object is inside nothing.
bool Inside(const ui::Object* o, const ui::Object& ancestor) {
  for (; o; o = o->parent())
    if (o == &ancestor) return true;
  return false;
}

// Finds the direct child of the root that holds the object, which stands for its screen or popup.
// The root itself and null come back unchanged.
const ui::Object* TopLevel(const ui::Root& root, const ui::Object* o) {
  while (o && o->parent() && o->parent() != &root) o = o->parent();
  return o;
}

const std::regex& MarkupTag() {
  // Matches tags such as "[color=#fff]" or "</b>" but leaves "[3]" alone. It is static so that the
  // pattern is compiled once.
  static const std::regex tag(R"(\[/?(color|size|b|i|u|url|img|font)(=[^\]]*)?\]|</?(color|size|b|i)(=[^>]*)?>)");
  return tag;
}

// The text as the player reads it, when the object shows one.
std::optional<std::string> ShownText(const ui::Object& o) {
  switch (o.kind()) {
    case ui::Kind::RichText: return static_cast<const ui::RichText&>(o).plainText();
    case ui::Kind::Text:
    case ui::Kind::Input: return static_cast<const ui::TextField&>(o).displayText();
    default: break;
  }
  // A bare progress bar draws a box but is not taken to show a text.
  if (!Bare(o) || o.kind() == ui::Kind::ProgressBar) return std::nullopt;
  return o.kind() == ui::Kind::ComboBox ? ui::RichText::StripMarkup(o.text()) : o.text();
}

// Check fills this by position, so the order of the first four fields matters.
struct Walker {
  const ui::Root& root;
  const Options& options;
  Box area;
  std::vector<Breach> out;

  // The page in `where` stays empty here; CheckEveryPage adds it for breaches found on a switched
  // page.
  void Add(const ui::Object& o, std::string what) { out.push_back({PathOf(o), std::move(what), {}}); }

  void Walk(const ui::Object& o, const Box& clip) {
    // Returning here skips the whole subtree, so children of a hidden object need no test of their
    // ancestors.
    if (!Shown(o)) return;
    if (&o != &root) {
      if (Touchable(root, o)) CheckTouch(o, clip);
      CheckText(o);
    }
    if (auto* c = AsComponent(o)) {
      // Only lists narrow the clip. Other containers pass it on unchanged, so a child that sticks
      // out of them is still judged in full.
      const Box inner = o.kind() == ui::Kind::List ? clip.Intersect(BoxOf(o)) : clip;
      auto kids = c->children();
      for (auto& child : kids) Walk(*child, inner);
    }
  }

  // Compares the touch area with the clip, the drawing and the screen, then probes it with hit
  // tests. An object cut by its list leaves early, because the later checks expect a fully visible
  // area.
  void CheckTouch(const ui::Object& o, const Box& clip) {
    const Box touch = BoxOf(o);
    if (!touch.Within(clip, options.tolerance)) {
      // Larger than the list that shows it: never seen whole, however the list scrolls.
      const Box shown = touch.Intersect(clip);
      // An item 300 wide in a list 200 wide is reported, while an item 200 wide that is half
      // scrolled out is not.
      if (!shown.empty() && (touch.w() > clip.w() + options.tolerance || touch.h() > clip.h() + options.tolerance))
        Add(o, "is cut by its list to " + Describe(shown) + " of " + Describe(touch));
      return;  // else scrolled (partly) out of its list
    }
    const Box drawn = Drawn(o, clip);
    if (drawn.empty())
      Add(o, "takes touches on " + Describe(touch) + " where nothing is drawn");
    else if (!drawn.Same(touch, options.tolerance))
      Add(o, "is drawn " + Describe(drawn) + " but takes touches on " + Describe(touch));
    if (!touch.Within(area, options.tolerance)) Add(o, "lies outside the screen: " + Describe(touch));
    // Keeps the corner points off the edge, where a hit could go either way, and inside small
    // objects: a width of 4 gives an inset of 1.
    const float inset = std::min({2.0f, touch.w() / 4, touch.h() / 4});
    const engine::Vector2 points[] = {{(touch.x0 + touch.x1) / 2, (touch.y0 + touch.y1) / 2},
                                      {touch.x0 + inset, touch.y0 + inset},
                                      {touch.x1 - inset, touch.y0 + inset},
                                      {touch.x0 + inset, touch.y1 - inset},
                                      {touch.x1 - inset, touch.y1 - inset}};
    // The names must stay in the order of `points`, as both are read with the same index.
    static const char* const kPoint[] = {"centre", "top-left corner", "top-right corner", "bottom-left corner",
                                         "bottom-right corner"};
    for (size_t i = 0; i < std::size(points); ++i) {
      const engine::Vector2 p = points[i];
      // Points off the screen cannot be touched, and the area check above has already reported
      // them.
      if (p.x < area.x0 || p.y < area.y0 || p.x >= area.x1 || p.y >= area.y1) continue;
      ui::Object::Ptr hit = root.HitTest(p);
      // A hit on the object or on one of its descendants counts as reached, and so does one on a
      // layer that covers it on purpose.
      if (hit && (Behind(o, *hit) || Inside(hit.get(), o))) continue;
      Add(o, std::string("is not reached at its ") + kPoint[i] + ": " +
                 (hit ? "covered by " + PathOf(*hit) : std::string("the touch reaches nothing")));
      break;  // one point tells
    }
    CheckDrawnOver(o, touch);
  }

  // The object lies under a layer above its own: a popup, or a screen-wide backdrop.
  bool Behind(const ui::Object& o, const ui::Object& hit) const {
    // Separates intended covering from a fault. CheckTouch and DrawnAt both ask it, so a change
    // here affects both kinds of report.
    const ui::Object* layer = TopLevel(root, &hit);
    if (!layer || layer == TopLevel(root, &o)) {
      // Within one screen only a screen-wide object (a modal mask) is a layer.
      for (const ui::Object* h = &hit; h && h != &root && !Inside(&o, *h); h = h->parent())
        if (BoxOf(*h).Within(area, options.tolerance) && area.Within(BoxOf(*h), options.tolerance)) return true;
      return false;
    }
    if (root.IsPopupShowing(*layer)) return true;
    // Another screen above, when what it draws covers the whole screen (a screen-sized
    // container that draws a label alone is no layer).
    return area.Within(Drawn(*layer, {-1e6f, -1e6f, 1e6f, 1e6f}), options.tolerance);
  }

  // What the object and its shown descendants draw, cut to `clip` (texts: their fields).
  Box Drawn(const ui::Object& o, const Box& clip) const {
    if (!Shown(o)) return {};
    // A text counts with its whole field here and not with its measured lines, so a touch area as
    // large as the field matches although the text is shorter.
    Box own = IsText(o) && !static_cast<const ui::TextField&>(o).displayText().empty() ? BoxOf(o) : DrawnBox(o);
    own = own.empty() ? own : own.Intersect(clip);
    if (auto* c = AsComponent(o)) {
      const Box inner = o.kind() == ui::Kind::List ? clip.Intersect(BoxOf(o)) : clip;
      for (auto& child : c->children()) own = own.Union(Drawn(*child, inner));
    }
    return own;
  }

  // What is drawn over `target` in an area: the last object in drawing order after the target
  // (outside it, not a layer above it) that draws there.
  struct Over {
    // `passed` turns true once the walk has met the target, and `top` holds the latest object
    // found over it since then.
    const ui::Object* target;
    bool passed = false;
    const ui::Object* top = nullptr;
  };
  // Visits a parent before its children and siblings in order, which is the drawing order. What
  // comes before the target lies under it, and a later match replaces an earlier one, so `top`
  // ends as the uppermost.
  void DrawnAt(const ui::Object& o, const Box& area, const Box& clip, Over& over) const {
    if (!Shown(o)) return;
    if (&o == over.target) {
      over.passed = true;
      over.top = nullptr;
      return;  // what the target draws itself is its own
    }
    // The overlap must exceed the tolerance in both directions, so neighbours that merely touch or
    // overlap by a hair do not count.
    if (const Box b = DrawnBox(o).Intersect(clip).Intersect(area); over.passed && &o != &root && !b.empty() &&
        b.w() > options.tolerance && b.h() > options.tolerance && !Behind(*over.target, o))
      over.top = &o;
    if (auto* c = AsComponent(o)) {
      const Box inner = o.kind() == ui::Kind::List ? clip.Intersect(BoxOf(o)) : clip;
      for (auto& child : c->children()) DrawnAt(*child, area, inner, over);
    }
  }

  // The box an object itself draws (not its children): a picture, a text's lines, a bare widget.
  Box DrawnBox(const ui::Object& o) const {
    switch (o.kind()) {
      case ui::Kind::Image: return BoxOf(o);
      case ui::Kind::Text:
      case ui::Kind::RichText:
      case ui::Kind::Input: {
        auto& field = static_cast<const ui::TextField&>(o);
        if (field.displayText().empty()) return {};
        if (!options.textSize) return BoxOf(o);
        const engine::Vector2 s = options.textSize(field);
        // Text larger than its field is capped to the field; CheckText reports the overflow
        // through textCut.
        const float w = std::min(s.x, o.width()), h = std::min(s.y, o.height());
        // In a field 100 wide a text 40 wide starts at 0, 30 or 60 for left, centre and right.
        const float x = field.align() == ui::Align::Left ? 0 : field.align() == ui::Align::Center ? (o.width() - w) / 2 : o.width() - w;
        const engine::Vector2 a = o.LocalToRoot({x, (o.height() - h) / 2}), b = o.LocalToRoot({x + w, (o.height() + h) / 2});
        // The two corners may swap when the object is turned, so they are sorted again.
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
      }
      case ui::Kind::Loader: {
        auto& loader = static_cast<const ui::Loader&>(o);
        // A loader that holds a component draws no picture of its own, and one without url or
        // texture draws nothing.
        return !loader.component() && (!loader.url().empty() || loader.texture()) ? BoxOf(o) : Box{};
      }
      default: return Bare(o) ? BoxOf(o) : Box{};
    }
  }

  // Something drawn after the object (outside it) lies over its touch area.
  void CheckDrawnOver(const ui::Object& o, const Box& touch) {
    Over over{&o};
    // The walk starts at the root because the covering object may belong to any branch; the clip
    // is wide enough to cut nothing until a list narrows it.
    DrawnAt(root, touch, {-1e6f, -1e6f, 1e6f, 1e6f}, over);
    if (over.top) Add(o, "is drawn over by " + PathOf(*over.top) + " (" + Describe(DrawnBox(*over.top).Intersect(touch)) + ")");
  }

  void CheckText(const ui::Object& o) {
    if (std::optional<std::string> text = ShownText(o)) {
      std::smatch m;
      if (std::regex_search(*text, m, MarkupTag())) Add(o, "shows the markup tag \"" + m.str() + "\"");
    }
    // Without a textCut callback the fit is not checked.
    if (IsText(o) && options.textCut) {
      auto& field = static_cast<const ui::TextField&>(o);
      if (!field.displayText().empty())
        if (std::optional<std::string> cut = options.textCut(field)) Add(o, *cut);
    }
  }
};

// Gathers the controllers of shown components that have another page to switch to.
void Collect(const ui::Object& o, std::vector<std::shared_ptr<ui::Controller>>& out) {
  if (!Shown(o)) return;
  auto* c = AsComponent(o);
  if (!c) return;
  for (auto& controller : c->controllers())
    if (controller->pageCount() > 1) out.push_back(controller);
  auto kids = c->children();
  for (auto& child : kids) Collect(*child, out);
}

}  // namespace

std::string PathOf(const ui::Object& object) {
  std::vector<std::string> names;
  for (const ui::Object* o = &object; o; o = o->parent()) {
    // Unnamed objects and siblings of one name (list items) carry their place.
    std::string name = o->name().empty() ? ui::KindName(o->kind()) : o->name();
    if (const ui::Component* parent = o->parent()) {
      // Compares names among all siblings, the object included, so a count above 1 means that the
      // name alone is ambiguous.
      const bool shared = std::count_if(parent->children().begin(), parent->children().end(),
                                        [&](const ui::Object::Ptr& c) { return c->name() == o->name(); }) > 1;
      // The third of several items named "item" in "list" becomes "list/item#2", as places count
      // from 0.
      if (o->name().empty() || shared) name += "#" + std::to_string(parent->GetChildIndex(*o));
    }
    names.push_back(std::move(name));
  }
  std::string path;
  // The names were gathered from the object up to the root, so they are joined backwards.
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
  return path;
}

std::vector<Breach> Check(const ui::Root& root, const Options& options) {
  Walker w{root, options, {0, 0, options.area.x, options.area.y}, {}};
  // The starting clip is far larger than the screen, so an object beyond the edge is reported as
  // outside the screen and not taken for one scrolled out of a list.
  w.Walk(root, {-1e6f, -1e6f, 1e6f, 1e6f});
  return std::move(w.out);
}

// Changes one controller at a time and does not try combinations: controllers with 3 and 2 pages
// take 1 + 2 + 1 = 4 passes, not 6.
std::vector<Breach> CheckEveryPage(ui::Root& root, const Options& options) {
  std::vector<Breach> all = Check(root, options);
  // Path and message together identify a breach, so one that shows on several pages is listed
  // once, for the first page that had it.
  std::set<std::pair<std::string, std::string>> seen;
  for (auto& b : all) seen.insert({b.path, b.what});
  std::vector<std::shared_ptr<ui::Controller>> controllers;
  Collect(root, controllers);
  for (auto& controller : controllers) {
    const int was = controller->selectedIndex();
    for (int page = 0; page < static_cast<int>(controller->pageCount()); ++page) {
      // The starting page was covered by the first pass. The parent is tested each time because a
      // page switch may have hidden or detached it.
      if (page == was || !controller->parent() || !Shown(*controller->parent())) continue;
      controller->SetSelectedIndex(page);
      for (Breach& b : Check(root, options)) {
        if (!seen.insert({b.path, b.what}).second) continue;
        b.where = PathOf(*controller->parent()) + "." + controller->name() + "=" + controller->pageName(page);
        all.push_back(std::move(b));
      }
    }
    // Put back before the next controller is tried, so its pages are checked against the starting
    // state; a controller without a selected page (-1) is left as it is.
    if (was >= 0 && controller->parent()) controller->SetSelectedIndex(was);
  }
  return all;
}

// Both callbacks keep a reference to the renderer, which must outlive the returned Options.
Options MeasuredBy(render::Renderer& renderer) {
  Options options;
  options.textSize = [&renderer](const ui::TextField& field) {
    const render::TextFit fit = renderer.FitText(field);
    return engine::Vector2{fit.width, fit.height};
  };
  options.textCut = [&renderer](const ui::TextField& field) -> std::optional<std::string> {
    const render::TextFit fit = renderer.FitText(field);
    if (fit.fits) return std::nullopt;
    return "text runs out of its field: " + Num(fit.width) + " x " + Num(fit.height) + " in " + Num(field.width()) +
           " x " + Num(field.height()) + " (font " + Num(fit.fontSize) + ", " + std::to_string(fit.lines) + " lines)";
  };
  return options;
}

// Gives one line for each breach, with the page in brackets when there is one, and an empty text
// when there are no breaches.
std::string Describe(const std::vector<Breach>& breaches) {
  std::string out;
  for (const Breach& b : breaches) {
    out += b.path + ": " + b.what;
    if (!b.where.empty()) out += " [" + b.where + "]";
    out += '\n';
  }
  return out;
}

}  // namespace layoutcheck
