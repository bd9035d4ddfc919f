/*
 * Turns a JSON package description into component recipes and builds live UI objects from them.
 * AddPackage parses the text in one pass into a PackageData, whose child descriptions and their
 * texts sit in a NodePool, and puts the package in a process-wide registry. CreateObject hands a
 * recipe to Builder, which makes the object, then its controllers, children, links between them
 * and transitions, following references into other added packages by name. Assets take a separate
 * path: GetAsset calls the package's loader on first demand and remembers the outcome until the
 * assets are unloaded.
 */
#include "platform/ui/package.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/json/bulk.h"
#include "platform/ui/controller.h"
#include "platform/ui/list.h"
#include "platform/ui/transition.h"
#include "platform/ui/widgets.h"

namespace ui {

bool ParseUrl(std::string_view url, std::string* package, std::string* item) {
  constexpr std::string_view kScheme = "ui://";
  if (url.substr(0, kScheme.size()) != kScheme) return false;
  url.remove_prefix(kScheme.size());
  size_t slash = url.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 >= url.size()) return false;
  if (package) *package = std::string(url.substr(0, slash));
  if (item) *item = std::string(url.substr(slash + 1));
  return true;
}

namespace {

// What a child shows on a page of a controller of its component, by names as written.
struct PageValuesDesc {
  // Kept as names and resolved in ChildRules when an object is built, because the members of a
  // component come in any order and the controller may be described after the child that names it.
  std::string controller, page;
  PageValues values;
};

struct ListItemDesc {
  std::string url, name;
  // Optional, so that a title written as an empty text still reaches SetText while an absent one
  // leaves the row's own text alone.
  std::optional<std::string> title;
};

// The settings that few objects have: kept apart, and made only when one of them is read.
struct NodeExtra {
  NodeExtra() {}  // not zeroed first (see NodeDesc)

  // An unset optional means that the key was absent, and the builder then leaves the widget's own
  // default in place. For the plain texts and vectors here, empty means the same.
  std::string group;
  std::string controller, page;  // a button tied to a page of its parent's controller
  std::optional<engine::Vector2> scale;
  std::optional<float> rotation, alpha;
  std::optional<int> sortingOrder;
  std::optional<std::string> icon, url, prompt;
  std::optional<int> maxLength;
  std::optional<bool> vars, password;
  std::optional<ButtonMode> mode;
  std::optional<bool> selected;
  std::optional<double> value, min, max;
  std::optional<ProgressTitle> titleType;
  std::optional<std::vector<std::string>> items, values;
  std::optional<int> selectedIndex, visibleItemCount;
  std::optional<std::string> defaultItem;
  std::optional<ListLayout> layout;
  std::optional<float> lineGap, columnGap;
  std::optional<int> columnCount;
  std::optional<bool> isVirtual;
  std::optional<SelectionMode> selectionMode;
  std::vector<ListItemDesc> listItems;
  std::vector<std::pair<std::string, int>> pages;  // controller selections of a referenced component
  std::vector<PageValuesDesc> onPage;
  std::optional<std::pair<Tie, Tie>> tie;
  std::optional<AutoSize> autoSize;
};

// One object of a component: its kind, placement and widget settings.
struct NodeDesc {
  // User-provided, so that value-initialisation runs the member initialisers alone instead of
  // first zeroing the whole description.
  NodeDesc() {}

  Kind kind = Kind::Component;
  // Tells a written "type" from the default above: a child that refers to a component and gives no
  // type takes the kind of that component.
  bool kindGiven = false;
  // Has an effect only together with a pivot, since ApplyPlacement passes it on as an argument of
  // SetPivot.
  bool anchor = false;
  std::optional<bool> visible, touchable, opaque;
  std::optional<int> fontSize;
  std::optional<Align> align;
  std::optional<engine::Vector2> xy, size, pivot;
  std::optional<engine::Color> color;
  std::string_view name, src, srcPackage;  // texts kept by the package's pool
  std::optional<std::string_view> text, title;
  std::unique_ptr<NodeExtra> extra;

  // Makes the rare settings at the first key that needs them, so a null `extra` means that none
  // was read. The building code relies on this to skip work and therefore reads `extra` directly
  // instead of calling More.
  NodeExtra& More() {
    if (!extra) extra = std::make_unique<NodeExtra>();
    return *extra;
  }
};

// The children descriptions of a package, each made in place once in blocks that the pool
// owns (one allocation for many) and destroyed with it, and the texts the descriptions hold.
class NodePool {
 public:
  NodePool() = default;
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;
  // Blocks fill one after another, so all but the last hold kBlock descriptions and the last holds
  // used_. After 70 calls of Make there are three blocks with 32, 32 and 6 descriptions. They must
  // be destroyed by hand, because a block is plain bytes and a description may own a NodeExtra.
  ~NodePool() {
    for (size_t b = 0; b < blocks_.size(); ++b) {
      const size_t made = b + 1 == blocks_.size() ? used_ : kBlock;
      for (size_t i = 0; i < made; ++i) std::destroy_at(blocks_[b]->At(i));
    }
  }

  // The pointer stays valid as long as the pool: when blocks_ grows, it moves the pointers to the
  // blocks and not the blocks themselves.
  NodeDesc* Make() {
    if (blocks_.empty() || used_ == kBlock) {
      blocks_.emplace_back(new Block);  // not zeroed: each description is made in place
      used_ = 0;
    }
    NodeDesc* n = new (blocks_.back()->At(used_)) NodeDesc();
    // Counted after the constructor has run, so the destructor does not meet a slot without a
    // description in it.
    ++used_;
    return n;
  }

  // A copy of the text that lives as long as the pool.
  std::string_view Keep(std::string_view text) {
    // An empty text takes no storage. An optional text or title set from this view still counts as
    // given.
    if (text.empty()) return {};
    // textsUsed_ never exceeds kTexts, so the subtraction cannot wrap. With 8000 bytes used, a
    // text of 150 fits in the 192 left, while one of 300 opens a new block and gives up the
    // remainder. That loss stays below 2048 bytes, as a longer text that does not fit takes the
    // branch below.
    if (text.size() > kTexts - textsUsed_) {
      if (text.size() > kTexts / 4) {  // a long one has a block of its own
        char* own = texts_.emplace_back(new char[text.size()]).get();
        std::memcpy(own, text.data(), text.size());
        // When the long text is the very first block there is nothing to swap with. textsUsed_
        // then still equals kTexts, so the next short text opens a block of its own instead of
        // being written into this one.
        if (texts_.size() > 1) std::swap(texts_.back(), texts_[texts_.size() - 2]);  // the last block stays the open one
        return {own, text.size()};
      }
      texts_.emplace_back(new char[kTexts]);
      textsUsed_ = 0;
    }
    char* at = texts_.back().get() + textsUsed_;
    std::memcpy(at, text.data(), text.size());
    textsUsed_ += text.size();
    return {at, text.size()};
  }

 private:
  static constexpr size_t kBlock = 32;
  struct Block {
    // Raw storage with the alignment of NodeDesc, so allocating a block constructs no description;
    // Make does that one slot at a time.
    alignas(NodeDesc) std::byte bytes[kBlock * sizeof(NodeDesc)];
    NodeDesc* At(size_t i) { return reinterpret_cast<NodeDesc*>(bytes + i * sizeof(NodeDesc)); }
  };
  std::vector<std::unique_ptr<Block>> blocks_;
  size_t used_ = 0;  // in the last block
  static constexpr size_t kTexts = 8192;
  std::vector<std::unique_ptr<char[]>> texts_;
  // Starts as full, so that the first text opens a block without a separate test for an empty
  // list.
  size_t textsUsed_ = kTexts;  // of the last block
};

struct ControllerDesc {
  std::string name;
  std::vector<std::string> pages;
  int selected = 0;
};

struct TransitionDesc {
  std::string name;
  std::vector<TransitionItem> items;
  // Names with their times, gathered both from the "labels" object and from items that carry a
  // "label".
  std::vector<std::pair<std::string, float>> labels;
  bool autoPlay = false;
  int times = 1;
  float delay = 0;
};

// The child pointers and the text views in `self` lead into PackageData::nodes. Moving this
// description into the component map leaves them valid; a copy must not outlive the package data.
struct ComponentDesc {
  NodeDesc self;
  std::vector<const NodeDesc*> children;  // in the package's pool
  std::vector<ControllerDesc> controllers;
  std::vector<TransitionDesc> transitions;
};

// The file name is split for the loader: `path` has no extension, and `extension` includes its
// dot.
struct ResourceDesc {
  std::string path, extension;
  AssetType type = AssetType::Texture;
};

struct LoadedAsset {
  engine::ObjectPtr asset;
  DestroyMethod destroy = DestroyMethod::Unload;
};

}  // namespace

struct PackageData {
  std::string name, prefix;
  ResourceLoader loader;
  std::vector<std::string> order;
  // Declared before `components` and so destroyed after them, since the components hold pointers
  // and views into it.
  NodePool nodes;  // the components' children
  std::unordered_map<std::string, ComponentDesc> components;
  std::unordered_map<std::string, ResourceDesc> resources;
  // Also holds failed attempts, with a null asset: an entry means that the loader's turn is over,
  // not that it succeeded.
  std::unordered_map<std::string, LoadedAsset> loaded;
  // True from the start although nothing is loaded yet: it says that GetAsset may load on demand.
  bool assetsLoaded = true;
};

namespace {

struct Registry {
  std::vector<std::shared_ptr<Package>> packages;
  static Registry& Get() {
    static auto* r = new Registry();  // never destroyed: outlives static destructors
    return *r;
  }
};

// ---- reading the description ----
// One pass over the text: each object's members are read in their order, each value once.

using bulkjson::Type;
using bulkjson::Value;

// Throwing is the way out of the nested parse callbacks. AddPackage catches it, so a description
// with one bad value is dropped as a whole and no half-read package is kept.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

[[noreturn]] void WrongType(std::string_view key, const char* what) {
  Fail("\"" + std::string(key) + "\" must be " + what);
}

// Walks a short table from the start. An unknown word rejects the package, unlike an unknown key,
// which the readers below skip.
template <class E, size_t N>
E Named(const std::pair<std::string_view, E> (&table)[N], std::string_view text, const char* what) {
  for (auto& [name, value] : table)
    if (name == text) return value;
  Fail(std::string("unknown ") + what + " \"" + std::string(text) + "\"");
}

constexpr std::pair<std::string_view, Kind> kKinds[] = {
    {"image", Kind::Image},     {"text", Kind::Text},         {"richtext", Kind::RichText},
    {"input", Kind::Input},     {"loader", Kind::Loader},     {"graph", Kind::Graph},
    {"group", Kind::Group},     {"component", Kind::Component}, {"label", Kind::Label},
    {"button", Kind::Button},   {"progress", Kind::ProgressBar}, {"combo", Kind::ComboBox},
    {"list", Kind::List},
};
constexpr std::pair<std::string_view, tween::Ease> kEases[] = {
    {"linear", tween::Ease::Linear},       {"quadIn", tween::Ease::InQuad},     {"quadOut", tween::Ease::OutQuad},
    {"quadInOut", tween::Ease::InOutQuad}, {"cubicIn", tween::Ease::InCubic},   {"cubicOut", tween::Ease::OutCubic},
    {"cubicInOut", tween::Ease::InOutCubic}, {"sineIn", tween::Ease::InSine},   {"sineOut", tween::Ease::OutSine},
    {"sineInOut", tween::Ease::InOutSine}, {"backIn", tween::Ease::InBack},     {"backOut", tween::Ease::OutBack},
    {"backInOut", tween::Ease::InOutBack},
};
constexpr std::pair<std::string_view, TransitionAction> kActions[] = {
    {"xy", TransitionAction::XY},         {"size", TransitionAction::Size},
    {"scale", TransitionAction::Scale},   {"alpha", TransitionAction::Alpha},
    {"rotation", TransitionAction::Rotation}, {"visible", TransitionAction::Visible},
    {"controller", TransitionAction::Controller},
};
constexpr std::pair<std::string_view, Align> kAligns[] = {
    {"left", Align::Left}, {"center", Align::Center}, {"right", Align::Right}};
constexpr std::pair<std::string_view, ButtonMode> kModes[] = {
    {"common", ButtonMode::Common}, {"check", ButtonMode::Check}, {"radio", ButtonMode::Radio}};
constexpr std::pair<std::string_view, ProgressTitle> kTitles[] = {
    {"percent", ProgressTitle::Percent}, {"valueAndMax", ProgressTitle::ValueAndMax},
    {"value", ProgressTitle::Value},     {"max", ProgressTitle::Max}};
constexpr std::pair<std::string_view, ListLayout> kLayouts[] = {
    {"column", ListLayout::SingleColumn}, {"row", ListLayout::SingleRow}, {"flow", ListLayout::FlowHorizontal}};
constexpr std::pair<std::string_view, SelectionMode> kSelections[] = {
    {"single", SelectionMode::Single}, {"multiple", SelectionMode::Multiple}, {"none", SelectionMode::None}};
constexpr std::pair<std::string_view, AutoSize> kAutoSizes[] = {
    {"none", AutoSize::None}, {"wrap", AutoSize::Wrap}, {"shrink", AutoSize::Shrink}, {"clip", AutoSize::Clip}};
constexpr std::pair<std::string_view, Tie> kTies[] = {
    {"near", Tie::Near}, {"far", Tie::Far}, {"center", Tie::Center}, {"stretch", Tie::Stretch}};
constexpr std::pair<std::string_view, AssetType> kAssetTypes[] = {
    {"texture", AssetType::Texture}, {"sound", AssetType::Sound}, {"text", AssetType::Text}};

// k is exactly the key `name` (compared with a fixed length, so without a library call).
template <size_t N>
bool Is(std::string_view k, const char (&name)[N]) {
  // The lengths are compared first, so memcmp reads no further than `k` reaches. N counts the
  // literal's terminating zero, hence N - 1.
  return k.size() == N - 1 && std::memcmp(k.data(), name, N - 1) == 0;
}

// The kinds that BuildComponent may be asked for. It casts what MakeEmpty returns to Component
// without a check, so a kind admitted here must be made as a class derived from Component.
bool IsComponentKind(Kind k) {
  return k == Kind::Component || k == Kind::Label || k == Kind::Button || k == Kind::ProgressBar ||
         k == Kind::ComboBox;
}

// Meant for immediate use. Callers that keep the text copy it, through Text, NodePool::Keep or a
// string's assign or emplace.
std::string_view TextView(Value& v, std::string_view key) {
  if (Type(v.type()) != Type::string) WrongType(key, "a text");
  return bulkjson::ReadString(v);
}

std::string Text(Value& v, std::string_view key) { return std::string(TextView(v, key)); }

bool Flag(Value& v, std::string_view key) {
  if (Type(v.type()) != Type::boolean) WrongType(key, "true or false");
  return bulkjson::ReadBool(v);
}

// A number for an int or float setting: ints take the whole part of any number, which must
// fit; floats any number in the float range. Anything else rejects the package.
template <class T>
T Number(Value& v, std::string_view key) {
  if (Type(v.type()) != Type::number) WrongType(key, "a number");
  if (int64_t small = 0; bulkjson::ReadSmallInteger(v, small)) return static_cast<T>(small);
  const bulkjson::Number n = bulkjson::ReadNumber(v);
  const auto whole = bulkjson::SignedValue(n);
  if constexpr (std::is_integral_v<T>) {
    // An integer outside the range of T falls through to the failure, so 3000000000 is refused for
    // an int. A number with a fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2. An
    // integer for which SignedValue has no result is refused too.
    if (whole) {
      if (*whole >= std::numeric_limits<T>::min() && *whole <= std::numeric_limits<T>::max()) return static_cast<T>(*whole);
    } else if (!n.integer) {
      const double d = std::trunc(bulkjson::ToDouble(n));
      if (d >= static_cast<double>(std::numeric_limits<T>::min()) && d <= static_cast<double>(std::numeric_limits<T>::max()))
        return static_cast<T>(d);
    }
  } else {
    // The conversion may round: 16777217 becomes 16777216 in a float, which has 24 significant
    // bits.
    if (whole) return static_cast<T>(*whole);
    const double d = bulkjson::ToDouble(n);
    if (std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max())) return static_cast<T>(d);
  }
  Fail("\"" + std::string(key) + "\" is out of range");
}

template <class E, size_t N>
E NamedValue(Value& v, std::string_view key, const std::pair<std::string_view, E> (&table)[N]) {
  return Named(table, TextView(v, key), std::string(key).c_str());
}

template <class Fn>
void Members(Value& v, std::string_view key, int depth, Fn&& fn) {
  // The type is checked here so that the error names the key. The callbacks passed in either read
  // their value or hand it to Skip; keep to that when adding a key, as the text is gone through
  // once.
  if (Type(v.type()) != Type::object) WrongType(key, "an object");
  bulkjson::ForEachMember(v, depth, std::forward<Fn>(fn));
}

template <class Fn>
void Elements(Value& v, std::string_view key, int depth, Fn&& fn) {
  if (Type(v.type()) != Type::array) WrongType(key, "an array");
  bulkjson::ForEachElement(v, depth, std::forward<Fn>(fn));
}

std::vector<std::string> Texts(Value& v, std::string_view key, int depth) {
  std::vector<std::string> out;
  Elements(v, key, depth, [&](Value e, int) { out.push_back(Text(e, key)); });
  return out;
}

// [a, b] of numbers.
void NumberPair(Value& v, std::string_view key, int depth, float out[2], const char* what) {
  if (Type(v.type()) != Type::array) WrongType(key, what);
  // Two small integers, the common case, read straight off the index: '[' a ',' b ']'.
  bulkjson::detail::Cursor& c = v.cursor();
  // The cursor walks an index of positions in the text. For [3, 4] at[0] is the opening bracket,
  // at[1] the 3, at[2] the comma, at[3] the 4 and at[4] the closing bracket. The comma is tested
  // first, so at[4] is looked at only when a second element follows. The depth is tested here
  // because this path bypasses ForEachElement, which is otherwise given it.
  if (const uint32_t* at = c.at; depth <= bulkjson::kMaxDepth && c.text[at[2]] == ',' && c.text[at[4]] == ']') {
    int64_t a = 0, b = 0;
    // ReadSmallInteger reads where the cursor stands, so the cursor is put on each number by hand
    // and at last behind the closing bracket, which marks the array as read.
    c.at = at + 1;
    if (bulkjson::ReadSmallInteger(v, a)) {
      c.at = at + 3;
      if (bulkjson::ReadSmallInteger(v, b)) {
        c.at = at + 5;
        out[0] = static_cast<float>(a);
        out[1] = static_cast<float>(b);
        return;
      }
    }
    // One of the two was not a small integer, as in [1.5, 2]. The cursor goes back to the opening
    // bracket and the general loop reads the array afresh, the first number included.
    c.at = at;
  }
  int count = 0;
  // Elements past the second are skipped but still counted, so [1, 2, 3] ends with a count of 3
  // and is refused instead of being cut to two.
  bulkjson::ForEachElement(v, depth, [&](Value e, int) {
    if (count < 2) out[count] = Number<float>(e, key);
    else bulkjson::Skip(e, depth + 1);
    ++count;
  });
  if (count != 2) WrongType(key, what);
}

engine::Vector2 Vec2(Value& v, std::string_view key, int depth) {
  float xy[2];
  NumberPair(v, key, depth, xy, "[x, y]");
  return {xy[0], xy[1]};
}

// A number or [a, b].
void Pair(Value& v, std::string_view key, int depth, float out[2]) {
  // One number fills both places, so a transition on a single quantity can write 0.5 where one on
  // a position writes [10, 20].
  if (Type(v.type()) == Type::number) out[0] = out[1] = Number<float>(v, key);
  else NumberPair(v, key, depth, out, "a number or [a, b]");
}

// The leading # is optional and both letter cases are accepted. "#FF8000" gives the pairs 255, 128
// and 0, so 1, about 0.502 and 0, and alpha keeps its initial 1 because six digits fill three
// channels. With eight digits the fourth pair is the alpha.
engine::Color ParseColor(std::string_view text) {
  std::string_view hex = text;
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.size() != 6 && hex.size() != 8) Fail("colour \"" + std::string(text) + "\" must be #RRGGBB or #RRGGBBAA");
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    int v = 0;
    for (char ch : hex.substr(i * 2, 2)) {
      int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
              : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
      if (d < 0) Fail("colour \"" + std::string(text) + "\" is not hexadecimal");
      v = v * 16 + d;
    }
    c[i] = static_cast<float>(v) / 255.0f;
  }
  return {c[0], c[1], c[2], c[3]};
}

// "onPage": {"controller": {"page": {"visible", "xy", "size", "color", "text", "url"}}}.
void OnPage(Value& v, std::string_view key, int depth, std::vector<PageValuesDesc>& out) {
  // A repeated key replaces the earlier values instead of adding to them.
  out.clear();
  Members(v, key, depth, [&](std::string_view ctrl, Value pages, int pd) {
    Members(pages, key, pd, [&](std::string_view page, Value values, int vd) {
      // The reference stays valid while the values are read, because nothing is added to `out`
      // until the next page begins.
      PageValuesDesc& desc = out.emplace_back();
      desc.controller.assign(ctrl);
      desc.page.assign(page);
      PageValues& p = desc.values;
      Members(values, key, vd, [&](std::string_view k, Value x, int xd) {
        if (Is(k, "visible")) p.visible = Flag(x, k);
        else if (Is(k, "xy")) p.xy = Vec2(x, k, xd);
        else if (Is(k, "size")) p.size = Vec2(x, k, xd);
        else if (Is(k, "color")) p.color = ParseColor(TextView(x, k));
        else if (Is(k, "text")) p.text.emplace(TextView(x, k));
        else if (Is(k, "url")) p.url.emplace(TextView(x, k));
        else bulkjson::Skip(x, xd);
      });
    });
  });
}

// "tie": one word for both axes or [x, y].
std::pair<Tie, Tie> TieOf(Value& v, std::string_view key, int depth) {
  if (Type(v.type()) == Type::string) {
    Tie t = NamedValue(v, key, kTies);
    return {t, t};
  }
  std::vector<Tie> axes;
  Elements(v, key, depth, [&](Value e, int) { axes.push_back(NamedValue(e, key, kTies)); });
  if (axes.size() != 2) WrongType(key, "a tie or [x, y]");
  return {axes[0], axes[1]};
}

// Reads one member of a node, its texts kept by `pool`; false for a key that nodes do not have.
bool NodeMember(NodeDesc& n, std::string_view k, Value& v, int d, NodePool& pool) {
  // Sorting by length first leaves a few comparisons for each key. A new key has to go under the
  // case of its own length: anywhere else it would never match, and its value would be skipped
  // without a message. The returns use the comma operator to store the value and then give true.
  switch (k.size()) {
    case 2:
      if (Is(k, "xy")) return n.xy = Vec2(v, k, d), true;
      break;
    case 3:
      if (Is(k, "src")) return n.src = pool.Keep(TextView(v, k)), true;
      if (Is(k, "pkg")) return n.srcPackage = pool.Keep(TextView(v, k)), true;
      if (Is(k, "url")) return n.More().url.emplace(TextView(v, k)), true;
      if (Is(k, "min")) return n.More().min = Number<double>(v, k), true;
      if (Is(k, "max")) return n.More().max = Number<double>(v, k), true;
      if (Is(k, "tie")) return n.More().tie = TieOf(v, k, d), true;
      break;
    case 4:
      if (Is(k, "name")) return n.name = pool.Keep(TextView(v, k)), true;
      // The only place that sets kindGiven, so a written "component" can be told from the default
      // kind.
      if (Is(k, "type")) return n.kind = NamedValue(v, k, kKinds), n.kindGiven = true, true;
      if (Is(k, "size")) return n.size = Vec2(v, k, d), true;
      if (Is(k, "text")) return n.text = pool.Keep(TextView(v, k)), true;
      if (Is(k, "icon")) return n.More().icon.emplace(TextView(v, k)), true;
      if (Is(k, "mode")) return n.More().mode = NamedValue(v, k, kModes), true;
      if (Is(k, "page")) return n.More().page.assign(TextView(v, k)), true;
      if (Is(k, "vars")) return n.More().vars = Flag(v, k), true;
      break;
    case 5:
      if (Is(k, "group")) return n.More().group.assign(TextView(v, k)), true;
      if (Is(k, "scale")) return n.More().scale = Vec2(v, k, d), true;
      if (Is(k, "pivot")) return n.pivot = Vec2(v, k, d), true;
      if (Is(k, "alpha")) return n.More().alpha = Number<float>(v, k), true;
      if (Is(k, "title")) return n.title = pool.Keep(TextView(v, k)), true;
      if (Is(k, "color")) return n.color = ParseColor(TextView(v, k)), true;
      if (Is(k, "align")) return n.align = NamedValue(v, k, kAligns), true;
      if (Is(k, "value")) return n.More().value = Number<double>(v, k), true;
      if (Is(k, "items")) return n.More().items = Texts(v, k, d), true;
      if (Is(k, "pages")) {
        NodeExtra& x = n.More();
        // Pairs of a controller name and a page index, not a page name. ApplyWidget selects them
        // once the referenced component has been built with its controllers. Clearing makes a
        // repeated key replace the earlier one.
        x.pages.clear();
        Members(v, k, d, [&](std::string_view ctrl, Value page, int) {
          x.pages.emplace_back(std::string(ctrl), Number<int>(page, k));
        });
        return true;
      }
      break;
    case 6:
      if (Is(k, "anchor")) return n.anchor = Flag(v, k), true;
      if (Is(k, "opaque")) return n.opaque = Flag(v, k), true;
      if (Is(k, "prompt")) return n.More().prompt.emplace(TextView(v, k)), true;
      if (Is(k, "layout")) return n.More().layout = NamedValue(v, k, kLayouts), true;
      if (Is(k, "values")) return n.More().values = Texts(v, k, d), true;
      if (Is(k, "onPage")) return OnPage(v, k, d, n.More().onPage), true;
      break;
    case 7:
      if (Is(k, "visible")) return n.visible = Flag(v, k), true;
      if (Is(k, "virtual")) return n.More().isVirtual = Flag(v, k), true;
      if (Is(k, "lineGap")) return n.More().lineGap = Number<float>(v, k), true;
      break;
    case 8:
      if (Is(k, "rotation")) return n.More().rotation = Number<float>(v, k), true;
      if (Is(k, "fontSize")) return n.fontSize = Number<int>(v, k), true;
      if (Is(k, "password")) return n.More().password = Flag(v, k), true;
      if (Is(k, "selected")) return n.More().selected = Flag(v, k), true;
      if (Is(k, "autoSize")) return n.More().autoSize = NamedValue(v, k, kAutoSizes), true;
      break;
    case 9:
      if (Is(k, "touchable")) return n.touchable = Flag(v, k), true;
      if (Is(k, "maxLength")) return n.More().maxLength = Number<int>(v, k), true;
      if (Is(k, "titleType")) return n.More().titleType = NamedValue(v, k, kTitles), true;
      if (Is(k, "columnGap")) return n.More().columnGap = Number<float>(v, k), true;
      if (Is(k, "listItems")) {
        NodeExtra& x = n.More();
        x.listItems.clear();
        Elements(v, k, d, [&](Value item, int id) {
          ListItemDesc& desc = x.listItems.emplace_back();
          Members(item, k, id, [&](std::string_view ik, Value iv, int ivd) {
            if (Is(ik, "url")) desc.url = Text(iv, ik);
            else if (Is(ik, "name")) desc.name = Text(iv, ik);
            else if (Is(ik, "title")) desc.title = Text(iv, ik);
            else bulkjson::Skip(iv, ivd);
          });
        });
        return true;
      }
      break;
    case 10:
      if (Is(k, "controller")) return n.More().controller.assign(TextView(v, k)), true;
      break;
    case 11:
      if (Is(k, "defaultItem")) return n.More().defaultItem.emplace(TextView(v, k)), true;
      if (Is(k, "columnCount")) return n.More().columnCount = Number<int>(v, k), true;
      break;
    case 12:
      if (Is(k, "sortingOrder")) return n.More().sortingOrder = Number<int>(v, k), true;
      break;
    case 13:
      if (Is(k, "selectedIndex")) return n.More().selectedIndex = Number<int>(v, k), true;
      if (Is(k, "selectionMode")) return n.More().selectionMode = NamedValue(v, k, kSelections), true;
      break;
    case 16:
      if (Is(k, "visibleItemCount")) return n.More().visibleItemCount = Number<int>(v, k), true;
      break;
    default: break;
  }
  return false;
}

// Runs after all members of a node are read, since "type" may stand before or after "src". These
// two checks keep kinds such as list or image away from BuildComponent. A child without "src" may
// be of any kind in the table.
void CheckNode(const NodeDesc& n, bool isComponent) {
  if (isComponent && !IsComponentKind(n.kind)) Fail("component \"" + std::string(n.name) + "\" cannot be of that type");
  if (!n.src.empty() && n.kindGiven && !IsComponentKind(n.kind))
    Fail("child \"" + std::string(n.name) + "\" refers to a component but is not of a component type");
}

void ParseChild(Value& v, int depth, NodeDesc& n, NodePool& pool) {
  Members(v, "children", depth, [&](std::string_view k, Value m, int d) {
    // Unknown keys are passed over, so a misspelled key has no effect and raises no error.
    if (!NodeMember(n, k, m, d, pool)) bulkjson::Skip(m, d);
  });
  CheckNode(n, false);
}

void ParseTransition(Value& v, int depth, TransitionDesc& t) {
  bool named = false;
  Members(v, "transitions", depth, [&](std::string_view k, Value m, int d) {
    if (Is(k, "name")) {
      t.name = Text(m, k);
      named = true;
    } else if (Is(k, "autoPlay")) {
      t.autoPlay = Flag(m, k);
    } else if (Is(k, "times")) {
      t.times = Number<int>(m, k);
    } else if (Is(k, "delay")) {
      t.delay = Number<float>(m, k);
    } else if (Is(k, "labels")) {
      Members(m, k, d, [&](std::string_view label, Value time, int) {
        t.labels.emplace_back(std::string(label), Number<float>(time, k));
      });
    } else if (Is(k, "items")) {
      Elements(m, k, d, [&](Value iv, int id) {
        // The flags and the label are settled after the item's members are read, because "time",
        // "start" and "end" may come in any order.
        TransitionItem item;
        bool typed = false, started = false;
        std::optional<std::string> label;
        Members(iv, k, id, [&](std::string_view ik, Value x, int xd) {
          if (Is(ik, "time")) item.time = Number<float>(x, ik);
          else if (Is(ik, "target")) item.target = Text(x, ik);
          else if (Is(ik, "type")) item.action = NamedValue(x, ik, kActions), typed = true;
          else if (Is(ik, "duration")) item.duration = Number<float>(x, ik);
          else if (Is(ik, "ease")) item.ease = NamedValue(x, ik, kEases);
          else if (Is(ik, "start")) Pair(x, ik, xd, item.start), started = true;
          else if (Is(ik, "end")) Pair(x, ik, xd, item.end);
          else if (Is(ik, "value")) item.visible = Flag(x, ik);
          else if (Is(ik, "controller")) item.controller = Text(x, ik);
          else if (Is(ik, "page")) item.page = Number<int>(x, ik);
          else if (Is(ik, "label")) label = Text(x, ik);
          else bulkjson::Skip(x, xd);
        });
        if (!typed) Fail("a transition item has no \"type\"");
        // An item that gives just an "end", such as a value set at one moment, gets the same
        // start, so both ends agree whatever the item's default was.
        if (!started) std::copy(item.end, item.end + 2, item.start);
        // An item with time 0.5 and label "hit" adds the label "hit" at 0.5. The time is copied
        // before the item is moved away on the next line.
        if (label) t.labels.emplace_back(std::move(*label), item.time);
        t.items.push_back(std::move(item));
      });
    } else {
      bulkjson::Skip(m, d);
    }
  });
  if (!named) Fail("a transition has no \"name\"");
}

// `children` is room to list a component's children in before they are kept.
void ParseComponent(Value& v, int depth, ComponentDesc& c, NodePool& pool, std::vector<const NodeDesc*>& children) {
  Members(v, "components", depth, [&](std::string_view k, Value m, int d) {
    if (Is(k, "controllers")) {
      Elements(m, k, d, [&](Value cv, int cd) {
        ControllerDesc& ctrl = c.controllers.emplace_back();
        bool named = false;
        Members(cv, k, cd, [&](std::string_view ck, Value x, int xd) {
          if (Is(ck, "name")) ctrl.name = Text(x, ck), named = true;
          else if (Is(ck, "pages")) ctrl.pages = Texts(x, ck, xd);
          else if (Is(ck, "selected")) ctrl.selected = Number<int>(x, ck);
          else bulkjson::Skip(x, xd);
        });
        if (!named) Fail("a controller has no \"name\"");
      });
    } else if (Is(k, "children")) {
      // The same list serves one component after another and keeps its capacity. This is possible
      // because components are not nested in the text: a child refers to another component by
      // name.
      children.clear();
      Elements(m, k, d, [&](Value nv, int nd) {
        NodeDesc* n = pool.Make();
        children.push_back(n);
        ParseChild(nv, nd, *n, pool);
      });
      // Copied in one step, so the kept list need not grow child by child. Should "children"
      // appear twice, the second array is added to the first.
      c.children.insert(c.children.end(), children.begin(), children.end());
    } else if (Is(k, "transitions")) {
      Elements(m, k, d, [&](Value tv, int td) { ParseTransition(tv, td, c.transitions.emplace_back()); });
    } else if (!NodeMember(c.self, k, m, d, pool)) {
      bulkjson::Skip(m, d);
    }
  });
  CheckNode(c.self, true);
  // The name is the key in the component map and part of the key that detects recursion, so an
  // empty one is refused.
  if (c.self.name.empty()) Fail("a component has no name");
}

std::unique_ptr<PackageData> ParsePackage(std::string_view description) {
  auto d = std::make_unique<PackageData>();
  bulkjson::Reader reader(description);
  Value root;
  if (!reader.Root(root) || Type(root.type()) != Type::object) Fail("a package is one JSON object");
  bool named = false;
  bulkjson::ForEachMember(root, 1, [&](std::string_view k, Value m, int depth) {
    if (Is(k, "name")) {
      d->name = Text(m, k);
      named = true;
    } else if (Is(k, "resources")) {
      Elements(m, k, depth, [&](Value rv, int rd) {
        std::optional<std::string> id, file;
        std::optional<AssetType> type;
        Members(rv, k, rd, [&](std::string_view rk, Value x, int xd) {
          if (Is(rk, "id")) id = Text(x, rk);
          else if (Is(rk, "file")) file = Text(x, rk);
          else if (Is(rk, "type")) type = NamedValue(x, rk, kAssetTypes);
          else bulkjson::Skip(x, xd);
        });
        if (!id || !file) Fail("a resource needs \"id\" and \"file\"");
        ResourceDesc r;
        // Split at the last dot: "icons/star.big.png" gives the path "icons/star.big" and the
        // extension ".png". Without a dot the whole name is the path and the extension is empty.
        size_t dot = file->rfind('.');
        r.path = dot == std::string::npos ? *file : file->substr(0, dot);
        r.extension = dot == std::string::npos ? std::string{} : file->substr(dot);
        r.type = type.value_or(AssetType::Texture);
        // A repeated id replaces the earlier resource, whereas a repeated component name below
        // rejects the package.
        d->resources[*id] = std::move(r);
      });
    } else if (Is(k, "components")) {
      std::vector<const NodeDesc*> children;
      Elements(m, k, depth, [&](Value cv, int cd) {
        ComponentDesc c;
        ParseComponent(cv, cd, c, d->nodes, children);
        std::string name(c.self.name);
        if (!d->components.emplace(name, std::move(c)).second) Fail("component \"" + name + "\" is described twice");
        // The map has no order of its own, so the order of the description is kept here for
        // componentNames.
        d->order.push_back(std::move(name));
      });
    } else {
      bulkjson::Skip(m, depth);
    }
  });
  reader.Finish();
  if (!named) Fail("the package has no \"name\"");
  if (d->name.empty()) Fail("the package has no name");
  return d;
}

// ---- making objects ----

Object::Ptr MakeEmpty(Kind kind) {
  // Component and Root both end in the plain Component at the bottom. No word in kKinds yields
  // Root, so a description cannot ask for one.
  switch (kind) {
    case Kind::Image: return std::make_shared<Image>();
    case Kind::Text: return std::make_shared<TextField>();
    case Kind::RichText: return std::make_shared<RichText>();
    case Kind::Input: return std::make_shared<TextInput>();
    case Kind::Loader: return std::make_shared<Loader>();
    case Kind::Graph: return std::make_shared<Graph>();
    case Kind::Group: return std::make_shared<Group>();
    case Kind::Label: return std::make_shared<Label>();
    case Kind::Button: return std::make_shared<Button>();
    case Kind::ProgressBar: return std::make_shared<ProgressBar>();
    case Kind::ComboBox: return std::make_shared<ComboBox>();
    case Kind::List: return std::make_shared<List>();
    case Kind::Component:
    case Kind::Root: break;
  }
  return std::make_shared<Component>();
}

// Applies what is given and leaves the rest. A referenced component passes through here twice,
// first with its own description and then with that of the child that refers to it, so the child's
// settings win and its absent ones leave the component's in place.
void ApplyPlacement(Object& o, const NodeDesc& n) {
  const NodeExtra* x = n.extra.get();
  if (!n.name.empty()) o.SetName(std::string(n.name));
  if (n.size) o.SetSize(n.size->x, n.size->y);
  if (n.pivot) o.SetPivot(n.pivot->x, n.pivot->y, n.anchor);
  // The position comes after size and pivot, so the described coordinates stand whatever those two
  // calls did to it.
  if (n.xy) o.SetXY(n.xy->x, n.xy->y);
  if (x) {
    if (x->scale) o.SetScale(x->scale->x, x->scale->y);
    if (x->rotation) o.SetRotation(*x->rotation);
    if (x->alpha) o.SetAlpha(*x->alpha);
  }
  if (n.visible) o.SetVisible(*n.visible);
  if (n.touchable) o.SetTouchable(*n.touchable);
  if (x && x->sortingOrder) o.SetSortingOrder(*x->sortingOrder);
  if (n.opaque)
    if (auto* c = dynamic_cast<Component*>(&o)) c->SetOpaque(*n.opaque);
}

// The tests are dynamic casts and not a switch on the kind, so one object can pass several blocks.
// Within a block the order matters: modes and ranges go before the values that depend on them.
void ApplyWidget(Object& o, const NodeDesc& n) {
  const NodeExtra* x = n.extra.get();
  if (auto* t = dynamic_cast<TextField*>(&o)) {
    // Template variables and automatic sizing are switched before the text is set, so the text
    // arrives in a field already in its final mode.
    if (x && x->vars) t->SetTemplateVars(*x->vars);
    if (x && x->autoSize) t->SetAutoSize(*x->autoSize);
    if (n.text) t->SetText(std::string(*n.text));
    if (n.color) t->SetColor(*n.color);
    if (n.fontSize) t->SetFontSize(*n.fontSize);
    if (n.align) t->SetAlign(*n.align);
  }
  if (x)
    if (auto* in = dynamic_cast<TextInput*>(&o)) {
      if (x->prompt) in->SetPromptText(*x->prompt);
      if (x->password) in->SetPassword(*x->password);
      if (x->maxLength) in->SetMaxLength(*x->maxLength);
    }
  if (auto* img = dynamic_cast<Image*>(&o)) {
    if (x && x->url) img->SetUrl(*x->url);
    if (n.color) img->SetColor(*n.color);
  }
  // Without rare settings the title is all that is left to apply, as the other assignments below
  // read from `x`. This spares common objects the remaining casts.
  if (!x) {
    if (n.title)
      if (auto* label = dynamic_cast<Label*>(&o)) label->SetTitle(std::string(*n.title));
    return;
  }
  if (auto* loader = dynamic_cast<Loader*>(&o); loader && x->url) loader->SetUrl(*x->url);
  if (auto* combo = dynamic_cast<ComboBox*>(&o)) {
    // Items and values come before the selected index, so the index refers to the filled list.
    if (x->items) combo->SetItems(*x->items);
    if (x->values) combo->SetValues(*x->values);
    if (x->visibleItemCount) combo->SetVisibleItemCount(*x->visibleItemCount);
    if (x->selectedIndex) combo->SetSelectedIndex(*x->selectedIndex);
  }
  if (auto* label = dynamic_cast<Label*>(&o)) {
    if (n.title) label->SetTitle(std::string(*n.title));
    if (x->icon) label->SetIcon(*x->icon);
  }
  if (auto* b = dynamic_cast<Button*>(&o)) {
    if (x->mode) b->SetMode(*x->mode);
    if (x->selected) b->SetSelected(*x->selected);
  }
  if (auto* bar = dynamic_cast<ProgressBar*>(&o)) {
    if (x->titleType) bar->SetTitleType(*x->titleType);
    // The limits are set before the value, so the value meets its final range instead of the
    // default one.
    if (x->min) bar->SetMin(*x->min);
    if (x->max) bar->SetMax(*x->max);
    if (x->value) bar->SetValue(*x->value);
  }
  if (auto* list = dynamic_cast<List*>(&o)) {
    if (x->defaultItem) list->SetDefaultItem(*x->defaultItem);
    if (x->layout) list->SetLayout(*x->layout);
    // SetGaps takes both gaps at once, so one that is not given is filled with the list's present
    // value: a lineGap of 8 alone leaves the column gap as it was.
    if (x->lineGap || x->columnGap) list->SetGaps(x->lineGap.value_or(list->lineGap()), x->columnGap.value_or(list->columnGap()));
    if (x->columnCount) list->SetColumnCount(*x->columnCount);
    if (x->selectionMode) list->SetSelectionMode(*x->selectionMode);
    // The rows are made after the layout and the gaps are set. Making them counts against the same
    // object budget as the component around them; a row that cannot be made is left out and the
    // others follow.
    for (auto& item : x->listItems) {
      Object::Ptr made = list->AddItemFromPool(item.url);
      if (!made) continue;
      if (!item.name.empty()) made->SetName(item.name);
      if (item.title) made->SetText(*item.title);
    }
    // Comes after the described rows have been added, so they go in while the list is still an
    // ordinary one.
    if (x->isVirtual && *x->isVirtual) list->SetVirtual();
  }
  if (auto* c = dynamic_cast<Component*>(&o)) {
    // Finds something to select in an object built from a component, which has its controllers by
    // the time Node calls this. An unknown controller costs a warning and not the object.
    for (auto& [ctrl, page] : x->pages) {
      if (auto controller = c->GetController(ctrl)) controller->SetSelectedIndex(page);
      else engine::Log::Warning("ui: \"" + std::string(n.name) + "\" has no controller \"" + ctrl + "\"");
    }
  }
}

}  // namespace

// Builds objects from descriptions; references to other components are followed across
// packages, a reference back into a component being built is refused.
struct Builder {
  // One creation, loaders and list items made inside it included, makes at most this many
  // objects: a few small components that each repeat the next many times would otherwise
  // expand without bound.
  static constexpr size_t kMaxObjects = 20000;

  // Shared by all creations that run inside one another. `nesting` counts the open calls of
  // Create, and `made` the objects of the outermost one.
  struct Budget {
    int nesting = 0;
    size_t made = 0;
    bool exhausted = false;
  };
  static Budget& budget() {
    static Budget b;
    return b;
  }
  // Counts one more object; false once the creation is over its budget.
  static bool Spend() {
    Budget& b = budget();
    // Creation number 20000 still passes and number 20001 sets the flag. Once set, the flag stays
    // until the next outermost creation, so all levels give up and nothing more is counted.
    if (!b.exhausted && ++b.made > kMaxObjects) b.exhausted = true;
    return !b.exhausted;
  }

  // The "package/component" keys on the current path from the outermost component down. A key
  // leaves when its component is finished, so two siblings may use the same component, while A
  // holding B holding A is caught.
  std::set<std::string> building;
  // Overwritten at each reference. Node is done with it before it builds the component found,
  // whose own children use it again.
  std::string lookup;  // room for the name of a referenced component

  // Null when no such package is added at the moment. References between packages are resolved at
  // each creation, so the order in which packages are added does not matter until then.
  static const PackageData* Find(std::string_view name) {
    for (auto& p : Registry::Get().packages)
      if (p->d_->name == name) return p->d_.get();
    return nullptr;
  }

  // Stands in for a reference that cannot be built. It keeps the child's name and place, so
  // siblings are unaffected and the lists of descriptions and made objects stay in step.
  Object::Ptr Placeholder(const NodeDesc& n) {
    if (!Spend()) return nullptr;
    auto c = std::make_shared<Component>();
    ApplyPlacement(*c, n);
    return c;
  }

  Object::Ptr BuildComponent(const PackageData& pkg, const ComponentDesc& d, Kind kind) {
    std::string key = pkg.name + "/";
    key += d.self.name;
    if (!building.insert(key).second) {
      // The key belongs to the component further up that is still being built, so it is left in
      // the set. Node puts a placeholder where the inner one would have been.
      engine::Log::Error("ui: component \"" + key + "\" contains itself");
      return nullptr;
    }
    if (!Spend()) return nullptr;
    Object::Ptr obj = MakeEmpty(kind);
    auto* comp = static_cast<Component*>(obj.get());
    obj->SetName(std::string(d.self.name));
    ApplyPlacement(*obj, d.self);
    // Where a component lies is up to whoever places it: a position in its own description is
    // dropped here, and Node then applies that of the child.
    obj->SetXY(0, 0);
    for (auto& c : d.controllers) comp->AddController(std::make_shared<Controller>(c.name, c.pages, c.selected));
    std::vector<Object::Ptr> made;
    for (auto& n : d.children) {
      Object::Ptr child = Node(pkg, *n);
      // Node replaces a broken reference by a placeholder, so null can mean nothing but the budget
      // here. The key stays in `building`, which does not matter as the whole creation is
      // abandoned.
      if (!child) return nullptr;  // over budget
      comp->AddChild(child);
      made.push_back(std::move(child));
    }
    // A pass of its own after all children are added, because a child may name a group that is
    // listed after it. made[i] belongs to d.children[i].
    for (size_t i = 0; i < d.children.size(); ++i) {
      const NodeExtra* x = d.children[i]->extra.get();
      if (!x) continue;
      // At this moment the component has the size from its own description. A size given by a
      // referring child comes later, in Node, when the ties already exist.
      if (x->tie || !x->onPage.empty()) ChildRules(*comp, key, *d.children[i], *made[i]);
      if (x->group.empty()) continue;
      const std::string& g = x->group;
      if (auto group = comp->GetChild<Group>(g)) made[i]->SetGroup(group);
      else engine::Log::Warning("ui: \"" + key + "\" has no group \"" + g + "\"");
    }
    for (size_t i = 0; i < d.children.size(); ++i) {
      const NodeDesc& n = *d.children[i];
      const NodeExtra* x = n.extra.get();
      if (!x || x->controller.empty()) continue;
      auto* button = dynamic_cast<Button*>(made[i].get());
      auto controller = comp->GetController(x->controller);
      // The tie needs a Button, a controller of this component and a page of that name. If one of
      // them is wanting, the object stays as it is, untied, and a warning names it.
      if (button != nullptr && controller && controller->HasPage(x->page)) {
        button->SetRelatedController(controller, controller->pageIndex(x->page));
        continue;
      }
      std::string message = "ui: \"";
      message += key;
      message += '/';
      message += n.name;
      message += "\" cannot be tied to page \"";
      message += x->page;
      message += "\" of controller \"";
      message += x->controller;
      message += '"';
      engine::Log::Warning(message);
    }
    for (auto& t : d.transitions) {
      auto tr = std::make_shared<Transition>(t.name, t.items, t.labels);
      // Set before the transition is handed over, so the component receives it with its autoplay
      // settings complete.
      tr->SetAutoPlay(t.autoPlay, t.times, t.delay);
      comp->AddTransition(std::move(tr));
    }
    // Without a title in its own description, a label takes over what its child named "title"
    // already shows, so asking the label for its title agrees with the picture. A title given by
    // the referring child is applied later and wins.
    if (auto* label = dynamic_cast<Label*>(obj.get()); label && !d.self.title)
      if (auto title = comp->GetChild("title")) label->SetTitle(title->text());
    ApplyWidget(*obj, d.self);
    building.erase(key);
    // Checked again because ApplyWidget may have used up the budget through a loader's content or
    // a list's rows, which would leave this object incomplete.
    if (budget().exhausted) return nullptr;
    return obj;
  }

  // A child's ties and page values in the component `key` that holds it.
  static void ChildRules(Component& comp, const std::string& key, const NodeDesc& n, Object& child) {
    // Requires that the child has rare settings; the caller has checked it.
    const NodeExtra& x = *n.extra;
    if (x.tie) comp.TieChild(child, x.tie->first, x.tie->second);
    for (const PageValuesDesc& p : x.onPage) {
      auto controller = comp.GetController(p.controller);
      int page = controller ? controller->pageIndex(p.page) : -1;
      // Page names go first and the decimal index is a fallback, so a page actually named "2" wins
      // over the third page. Without a controller the page stays -1 and the values are dropped
      // with a warning.
      if (controller && page < 0) page = PageNumber(p.page, controller->pageCount());
      if (page >= 0) {
        comp.SetPageValues(child, controller, page, p.values);
        continue;
      }
      engine::Log::Warning("ui: \"" + key + "/" + std::string(n.name) + "\" has values for page \"" + p.page +
                           "\" of the missing controller or page \"" + p.controller + "\"");
    }
  }

  // A page given by its index in decimal, or -1.
  static int PageNumber(const std::string& text, size_t count) {
    // At most three digits, so std::stoi cannot overflow or throw. With three pages "2" gives 2,
    // while "3" and "-1" give -1.
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return -1;
    const int page = std::stoi(text);
    return static_cast<size_t>(page) < count ? page : -1;
  }

  Object::Ptr Node(const PackageData& pkg, const NodeDesc& n) {
    Object::Ptr obj;
    if (!n.src.empty()) {
      const PackageData* from = n.srcPackage.empty() ? &pkg : Find(n.srcPackage);
      lookup.assign(n.src);
      // Without a package the iterator is merely value-initialised. The test below looks at `from`
      // first, so it is not compared in that case.
      auto it = from ? from->components.find(lookup) : decltype(pkg.components.end()){};
      if (!from || it == from->components.end()) {
        std::string where(n.srcPackage.empty() ? std::string_view(pkg.name) : n.srcPackage);
        where += '/';
        where += n.src;
        engine::Log::Error("ui: \"" + std::string(n.name) + "\" refers to the missing component \"" + where + "\"");
      } else {
        // A specific type on the child overrides that of the component: "label" makes a plain
        // component a label. A written "component" counts as no wish, so a component described as
        // a button stays a button.
        Kind kind = n.kindGiven && n.kind != Kind::Component ? n.kind : it->second.self.kind;
        obj = BuildComponent(*from, it->second, kind);
      }
      // Tells the two reasons for a null apart: over budget the creation ends, while a missing or
      // self-containing component costs just this child.
      if (!obj) return budget().exhausted ? nullptr : Placeholder(n);
    } else {
      if (!Spend()) return nullptr;
      obj = MakeEmpty(n.kind);
    }
    // For a referenced component this is the second round of settings, laid over those from its
    // own description.
    ApplyPlacement(*obj, n);
    ApplyWidget(*obj, n);
    if (budget().exhausted) return nullptr;
    return obj;
  }

  static Object::Ptr Create(const PackageData& pkg, std::string_view name) {
    auto it = pkg.components.find(std::string(name));
    if (it == pkg.components.end()) {
      engine::Log::Error("ui: package \"" + pkg.name + "\" has no component \"" + std::string(name) + "\"");
      return nullptr;
    }
    // Loaders make their content while their component is being made; a loader that loads
    // its own component again would never end.
    Budget& budget = Builder::budget();
    // Each call has its own Builder and thus its own `building` set, which cannot see a cycle that
    // runs through a loader. The depth limit ends such a cycle: with 16 creations open, the next
    // one is refused.
    constexpr int kMaxNesting = 16;
    if (budget.nesting >= kMaxNesting) {
      engine::Log::Error("ui: components nested too deeply at \"" + pkg.name + "/" + std::string(name) + "\"");
      return nullptr;
    }
    // The outermost creation starts a fresh count. Those inside it share the count, so splitting
    // the work among loaders does not raise the limit.
    if (budget.nesting == 0) budget = Budget{};
    if (budget.exhausted) return nullptr;
    ++budget.nesting;
    Builder b;
    Object::Ptr obj = b.BuildComponent(pkg, it->second, it->second.self.kind);
    --budget.nesting;
    if (budget.exhausted) {
      // Inner levels return null in silence and leave the one message to the outermost creation,
      // whose component is the one the caller asked for.
      if (budget.nesting == 0)
        engine::Log::Error("ui: \"" + pkg.name + "/" + std::string(name) + "\" would make more than " +
                           std::to_string(kMaxObjects) + " objects");
      if (obj) obj->Dispose();
      return nullptr;
    }
    // A new object has no parent until the caller adds it, so its scene object waits under the
    // parking one meanwhile.
    if (obj && obj->sceneObject() && obj->sceneObject()->alive()) obj->sceneObject()->SetParent(Parking(), false);
    return obj;
  }
};

Package::Package(std::unique_ptr<PackageData> data) : d_(std::move(data)) {}
Package::~Package() = default;

std::shared_ptr<Package> Package::AddPackage(std::string_view description, std::string assetNamePrefix,
                                             ResourceLoader loader) {
  std::unique_ptr<PackageData> d;
  try {
    // Parsed completely before the registry is touched, so a description that fails leaves the
    // added packages as they were.
    d = ParsePackage(description);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("ui: package description unreadable: ") + e.what());
    return nullptr;
  }
  // The name is known only after parsing. If it is taken, the package already added is returned
  // and the new description, prefix and loader are dropped; to replace a package, remove it first.
  if (auto existing = GetByName(d->name)) return existing;
  d->prefix = std::move(assetNamePrefix);
  d->loader = std::move(loader);
  // Objects that already exist may show pictures from this package by url, so what is drawn can
  // change.
  MarkDirty();
  auto p = std::make_shared<Package>(std::move(d));
  Registry::Get().packages.push_back(p);
  return p;
}

std::shared_ptr<Package> Package::GetByName(std::string_view name) {
  for (auto& p : Registry::Get().packages)
    if (p->d_->name == name) return p;
  return nullptr;
}

// Returns a copy of the list, so a caller may add or remove packages while going through it.
std::vector<std::shared_ptr<Package>> Package::packages() { return Registry::Get().packages; }

bool Package::RemovePackage(std::string_view name) {
  auto& list = Registry::Get().packages;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p->d_->name == name; });
  if (it == list.end()) return false;
  (*it)->UnloadAssets();
  // Ends just the registry's share. A caller that still holds the package can use it, but its
  // assets are unloaded and references from other packages no longer find it.
  list.erase(it);
  return true;
}

void Package::RemoveAllPackages() {
  for (auto& p : Registry::Get().packages) p->UnloadAssets();
  Registry::Get().packages.clear();
}

Object::Ptr Package::CreateObject(std::string_view package, std::string_view component) {
  auto p = GetByName(package);
  if (!p) {
    engine::Log::Error("ui: package \"" + std::string(package) + "\" is not added");
    return nullptr;
  }
  return p->CreateObject(component);
}

Object::Ptr Package::CreateObjectFromURL(std::string_view url) {
  std::string pkg, item;
  if (!ParseUrl(url, &pkg, &item)) {
    engine::Log::Error("ui: \"" + std::string(url) + "\" is not a component url");
    return nullptr;
  }
  return CreateObject(pkg, item);
}

// The reverse of ParseUrl. It joins the names without asking whether such a package or item
// exists.
std::string Package::GetItemURL(std::string_view package, std::string_view item) {
  return "ui://" + std::string(package) + "/" + std::string(item);
}

const std::string& Package::name() const { return d_->name; }
const std::string& Package::assetNamePrefix() const { return d_->prefix; }

Object::Ptr Package::CreateObject(std::string_view component) const { return Builder::Create(*d_, component); }

bool Package::HasComponent(std::string_view component) const {
  return d_->components.count(std::string(component)) > 0;
}

// In the order of the description, as a copy.
std::vector<std::string> Package::componentNames() const { return d_->order; }

bool Package::assetsLoaded() const { return d_->assetsLoaded; }

// Loads what is not yet loaded, as GetAsset returns remembered outcomes at once. After
// UnloadAssets this does nothing until ReloadAssets has been called.
void Package::LoadAllAssets() {
  for (auto& [id, r] : d_->resources) GetAsset(id);
}

// Pictures shown from a package come and go with its assets and with the package itself.
void Package::UnloadAssets() {
  // A second call in a row finds nothing to clear and does not mark the UI dirty.
  if (d_->assetsLoaded || !d_->loaded.empty()) MarkDirty();
  d_->loaded.clear();
  d_->assetsLoaded = false;
}

void Package::ReloadAssets() {
  // Loads nothing itself: it drops the failures and lets GetAsset load again on demand. Assets
  // that loaded well are kept, and the UI is marked dirty only if there were failures or the
  // assets had been unloaded.
  const size_t failed = std::erase_if(d_->loaded, [](auto& e) { return e.second.asset == nullptr; });  // tried again
  if (failed > 0 || !d_->assetsLoaded) MarkDirty();
  d_->assetsLoaded = true;
}

// Remembered failures have an entry too, so the size of the map would count too many.
size_t Package::loadedAssetCount() const {
  return static_cast<size_t>(std::count_if(d_->loaded.begin(), d_->loaded.end(), [](auto& e) { return e.second.asset != nullptr; }));
}

engine::ObjectPtr Package::GetAsset(std::string_view id) {
  // Comes before the lookup, so unloaded assets stay away until ReloadAssets, however often a
  // picture asks for them.
  if (!d_->assetsLoaded) return nullptr;
  std::string key(id);
  // A remembered failure returns its null here, so the loader is not called and the warning is not
  // logged again. An id the package does not list gives null below without a warning or an entry.
  if (auto it = d_->loaded.find(key); it != d_->loaded.end()) return it->second.asset;
  auto r = d_->resources.find(key);
  if (r == d_->resources.end()) return nullptr;
  LoadedAsset entry;
  if (d_->loader) {
    // With the prefix "art" and the file "icons/star.png" the loader receives the path
    // "art/icons/star" and the extension ".png". Without a loader the asset stays null and counts
    // as a failure.
    std::string path = d_->prefix.empty() ? r->second.path : d_->prefix + "/" + r->second.path;
    engine::Guarded("ui resource loader", [&] {
      entry.asset = d_->loader(path, r->second.extension, r->second.type, entry.destroy);
    });
  }
  if (!entry.asset) engine::Log::Warning("ui: package \"" + d_->name + "\" could not load \"" + key + "\"");
  // Stored by key after the loader has returned and not through an iterator taken before, so a
  // loader that itself asks for another asset and thereby changes this map does no harm.
  d_->loaded[key] = entry;  // a failure is not retried until the assets are reloaded
  return entry.asset;
}

}  // namespace ui
