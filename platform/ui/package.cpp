#include "platform/ui/package.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/ui/controller.h"
#include "platform/ui/list.h"
#include "platform/ui/transition.h"
#include "platform/ui/widgets.h"

namespace ui {

using json = nlohmann::json;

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

struct ListItemDesc {
  std::string url, name;
  std::optional<std::string> title;
};

// One object of a component: its kind, placement and widget settings.
struct NodeDesc {
  Kind kind = Kind::Component;
  bool kindGiven = false;
  std::string name, src, srcPackage, group;
  std::optional<engine::Vector2> xy, size, scale, pivot;
  bool anchor = false;
  std::optional<float> rotation, alpha;
  std::optional<bool> visible, touchable, opaque;
  std::optional<int> sortingOrder;
  std::optional<std::string> text, title, icon, url, prompt;
  std::optional<engine::Color> color;
  std::optional<int> fontSize, maxLength;
  std::optional<Align> align;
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
};

struct ControllerDesc {
  std::string name;
  std::vector<std::string> pages;
  int selected = 0;
};

struct TransitionDesc {
  std::string name;
  std::vector<TransitionItem> items;
  std::vector<std::pair<std::string, float>> labels;
  bool autoPlay = false;
  int times = 1;
  float delay = 0;
};

struct ComponentDesc {
  NodeDesc self;
  std::vector<NodeDesc> children;
  std::vector<ControllerDesc> controllers;
  std::vector<TransitionDesc> transitions;
};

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
  std::unordered_map<std::string, ComponentDesc> components;
  std::unordered_map<std::string, ResourceDesc> resources;
  std::unordered_map<std::string, LoadedAsset> loaded;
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

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

template <class E, size_t N>
E Named(const std::pair<std::string_view, E> (&table)[N], const std::string& text, const char* what) {
  for (auto& [name, value] : table)
    if (name == text) return value;
  Fail(std::string("unknown ") + what + " \"" + text + "\"");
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
constexpr std::pair<std::string_view, AssetType> kAssetTypes[] = {
    {"texture", AssetType::Texture}, {"sound", AssetType::Sound}, {"text", AssetType::Text}};

bool IsComponentKind(Kind k) {
  return k == Kind::Component || k == Kind::Label || k == Kind::Button || k == Kind::ProgressBar ||
         k == Kind::ComboBox;
}

template <class T>
void Read(const json& j, const char* key, std::optional<T>& out) {
  if (auto it = j.find(key); it != j.end()) out = it->get<T>();
}

std::optional<engine::Vector2> ReadVec2(const json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return std::nullopt;
  if (!it->is_array() || it->size() != 2) Fail(std::string("\"") + key + "\" must be [x, y]");
  return engine::Vector2{(*it)[0].get<float>(), (*it)[1].get<float>()};
}

void ReadPair(const json& j, const char* key, float out[2]) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (it->is_number()) {
    out[0] = out[1] = it->get<float>();
  } else if (it->is_array() && it->size() == 2) {
    out[0] = (*it)[0].get<float>();
    out[1] = (*it)[1].get<float>();
  } else {
    Fail(std::string("\"") + key + "\" must be a number or [a, b]");
  }
}

engine::Color ParseColor(const std::string& text) {
  std::string_view hex = text;
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.size() != 6 && hex.size() != 8) Fail("colour \"" + text + "\" must be #RRGGBB or #RRGGBBAA");
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    int v = 0;
    for (char ch : hex.substr(i * 2, 2)) {
      int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
              : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
      if (d < 0) Fail("colour \"" + text + "\" is not hexadecimal");
      v = v * 16 + d;
    }
    c[i] = static_cast<float>(v) / 255.0f;
  }
  return {c[0], c[1], c[2], c[3]};
}

template <class E, size_t N>
void ReadNamed(const json& j, const char* key, const std::pair<std::string_view, E> (&table)[N], std::optional<E>& out) {
  if (auto it = j.find(key); it != j.end()) out = Named(table, it->get<std::string>(), key);
}

NodeDesc ParseNode(const json& j, bool isComponent) {
  NodeDesc n;
  n.name = j.value("name", std::string{});
  if (auto it = j.find("type"); it != j.end()) {
    n.kind = Named(kKinds, it->get<std::string>(), "type");
    n.kindGiven = true;
  }
  if (isComponent && !IsComponentKind(n.kind)) Fail("component \"" + n.name + "\" cannot be of that type");
  n.src = j.value("src", std::string{});
  n.srcPackage = j.value("pkg", std::string{});
  n.group = j.value("group", std::string{});
  if (!n.src.empty() && n.kindGiven && !IsComponentKind(n.kind))
    Fail("child \"" + n.name + "\" refers to a component but is not of a component type");
  n.xy = ReadVec2(j, "xy");
  n.size = ReadVec2(j, "size");
  n.scale = ReadVec2(j, "scale");
  n.pivot = ReadVec2(j, "pivot");
  n.anchor = j.value("anchor", false);
  Read(j, "rotation", n.rotation);
  Read(j, "alpha", n.alpha);
  Read(j, "visible", n.visible);
  Read(j, "touchable", n.touchable);
  Read(j, "opaque", n.opaque);
  Read(j, "sortingOrder", n.sortingOrder);
  Read(j, "text", n.text);
  Read(j, "title", n.title);
  Read(j, "icon", n.icon);
  Read(j, "url", n.url);
  Read(j, "prompt", n.prompt);
  if (auto it = j.find("color"); it != j.end()) n.color = ParseColor(it->get<std::string>());
  Read(j, "fontSize", n.fontSize);
  Read(j, "maxLength", n.maxLength);
  ReadNamed(j, "align", kAligns, n.align);
  Read(j, "vars", n.vars);
  Read(j, "password", n.password);
  ReadNamed(j, "mode", kModes, n.mode);
  Read(j, "selected", n.selected);
  Read(j, "value", n.value);
  Read(j, "min", n.min);
  Read(j, "max", n.max);
  ReadNamed(j, "titleType", kTitles, n.titleType);
  Read(j, "items", n.items);
  Read(j, "values", n.values);
  Read(j, "selectedIndex", n.selectedIndex);
  Read(j, "visibleItemCount", n.visibleItemCount);
  Read(j, "defaultItem", n.defaultItem);
  ReadNamed(j, "layout", kLayouts, n.layout);
  Read(j, "lineGap", n.lineGap);
  Read(j, "columnGap", n.columnGap);
  Read(j, "columnCount", n.columnCount);
  Read(j, "virtual", n.isVirtual);
  ReadNamed(j, "selectionMode", kSelections, n.selectionMode);
  if (auto it = j.find("listItems"); it != j.end()) {
    for (auto& item : *it) {
      ListItemDesc d;
      d.url = item.value("url", std::string{});
      d.name = item.value("name", std::string{});
      Read(item, "title", d.title);
      n.listItems.push_back(std::move(d));
    }
  }
  if (auto it = j.find("pages"); it != j.end()) {
    if (!it->is_object()) Fail("\"pages\" must map controller names to page indices");
    for (auto& [ctrl, page] : it->items()) n.pages.emplace_back(ctrl, page.get<int>());
  }
  return n;
}

TransitionDesc ParseTransition(const json& j) {
  TransitionDesc t;
  t.name = j.at("name").get<std::string>();
  t.autoPlay = j.value("autoPlay", false);
  t.times = j.value("times", 1);
  t.delay = j.value("delay", 0.0f);
  if (auto it = j.find("labels"); it != j.end()) {
    if (!it->is_object()) Fail("transition \"" + t.name + "\": \"labels\" must map names to times");
    for (auto& [label, time] : it->items()) t.labels.emplace_back(label, time.get<float>());
  }
  for (auto& ij : j.value("items", json::array())) {
    TransitionItem item;
    item.time = ij.value("time", 0.0f);
    item.target = ij.value("target", std::string{});
    item.action = Named(kActions, ij.at("type").get<std::string>(), "transition item type");
    item.duration = ij.value("duration", 0.0f);
    if (auto e = ij.find("ease"); e != ij.end()) item.ease = Named(kEases, e->get<std::string>(), "ease");
    ReadPair(ij, "start", item.start);
    ReadPair(ij, "end", item.end);
    if (!ij.contains("start")) std::copy(item.end, item.end + 2, item.start);
    item.visible = ij.value("value", true);
    item.controller = ij.value("controller", std::string{});
    item.page = ij.value("page", 0);
    if (auto label = ij.find("label"); label != ij.end()) t.labels.emplace_back(label->get<std::string>(), item.time);
    t.items.push_back(std::move(item));
  }
  return t;
}

ComponentDesc ParseComponent(const json& j) {
  ComponentDesc c;
  c.self = ParseNode(j, true);
  if (c.self.name.empty()) Fail("a component has no name");
  for (auto& cj : j.value("controllers", json::array())) {
    ControllerDesc d;
    d.name = cj.at("name").get<std::string>();
    d.pages = cj.value("pages", std::vector<std::string>{});
    d.selected = cj.value("selected", 0);
    c.controllers.push_back(std::move(d));
  }
  for (auto& nj : j.value("children", json::array())) c.children.push_back(ParseNode(nj, false));
  for (auto& tj : j.value("transitions", json::array())) c.transitions.push_back(ParseTransition(tj));
  return c;
}

std::unique_ptr<PackageData> ParsePackage(std::string_view description) {
  json j = json::parse(description);
  auto d = std::make_unique<PackageData>();
  d->name = j.at("name").get<std::string>();
  if (d->name.empty()) Fail("the package has no name");
  for (auto& rj : j.value("resources", json::array())) {
    std::string id = rj.at("id").get<std::string>();
    std::string file = rj.at("file").get<std::string>();
    ResourceDesc r;
    size_t dot = file.rfind('.');
    r.path = dot == std::string::npos ? file : file.substr(0, dot);
    r.extension = dot == std::string::npos ? std::string{} : file.substr(dot);
    std::optional<AssetType> type;
    ReadNamed(rj, "type", kAssetTypes, type);
    r.type = type.value_or(AssetType::Texture);
    d->resources[id] = std::move(r);
  }
  for (auto& cj : j.value("components", json::array())) {
    ComponentDesc c = ParseComponent(cj);
    std::string name = c.self.name;
    if (!d->components.emplace(name, std::move(c)).second) Fail("component \"" + name + "\" is described twice");
    d->order.push_back(name);
  }
  return d;
}

// ---- making objects ----

Object::Ptr MakeEmpty(Kind kind) {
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

void ApplyPlacement(Object& o, const NodeDesc& n) {
  if (!n.name.empty()) o.SetName(n.name);
  if (n.size) o.SetSize(n.size->x, n.size->y);
  if (n.pivot) o.SetPivot(n.pivot->x, n.pivot->y, n.anchor);
  if (n.xy) o.SetXY(n.xy->x, n.xy->y);
  if (n.scale) o.SetScale(n.scale->x, n.scale->y);
  if (n.rotation) o.SetRotation(*n.rotation);
  if (n.alpha) o.SetAlpha(*n.alpha);
  if (n.visible) o.SetVisible(*n.visible);
  if (n.touchable) o.SetTouchable(*n.touchable);
  if (n.sortingOrder) o.SetSortingOrder(*n.sortingOrder);
  if (auto* c = dynamic_cast<Component*>(&o); c && n.opaque) c->SetOpaque(*n.opaque);
}

void ApplyWidget(Object& o, const NodeDesc& n) {
  if (auto* t = dynamic_cast<TextField*>(&o)) {
    if (n.vars) t->SetTemplateVars(*n.vars);
    if (n.text) t->SetText(*n.text);
    if (n.color) t->SetColor(*n.color);
    if (n.fontSize) t->SetFontSize(*n.fontSize);
    if (n.align) t->SetAlign(*n.align);
  }
  if (auto* in = dynamic_cast<TextInput*>(&o)) {
    if (n.prompt) in->SetPromptText(*n.prompt);
    if (n.password) in->SetPassword(*n.password);
    if (n.maxLength) in->SetMaxLength(*n.maxLength);
  }
  if (auto* img = dynamic_cast<Image*>(&o)) {
    if (n.url) img->SetUrl(*n.url);
    if (n.color) img->SetColor(*n.color);
  }
  if (auto* loader = dynamic_cast<Loader*>(&o); loader && n.url) loader->SetUrl(*n.url);
  if (auto* combo = dynamic_cast<ComboBox*>(&o)) {
    if (n.items) combo->SetItems(*n.items);
    if (n.values) combo->SetValues(*n.values);
    if (n.visibleItemCount) combo->SetVisibleItemCount(*n.visibleItemCount);
    if (n.selectedIndex) combo->SetSelectedIndex(*n.selectedIndex);
  }
  if (auto* label = dynamic_cast<Label*>(&o)) {
    if (n.title) label->SetTitle(*n.title);
    if (n.icon) label->SetIcon(*n.icon);
  }
  if (auto* b = dynamic_cast<Button*>(&o)) {
    if (n.mode) b->SetMode(*n.mode);
    if (n.selected) b->SetSelected(*n.selected);
  }
  if (auto* bar = dynamic_cast<ProgressBar*>(&o)) {
    if (n.titleType) bar->SetTitleType(*n.titleType);
    if (n.min) bar->SetMin(*n.min);
    if (n.max) bar->SetMax(*n.max);
    if (n.value) bar->SetValue(*n.value);
  }
  if (auto* list = dynamic_cast<List*>(&o)) {
    if (n.defaultItem) list->SetDefaultItem(*n.defaultItem);
    if (n.layout) list->SetLayout(*n.layout);
    if (n.lineGap || n.columnGap) list->SetGaps(n.lineGap.value_or(list->lineGap()), n.columnGap.value_or(list->columnGap()));
    if (n.columnCount) list->SetColumnCount(*n.columnCount);
    if (n.selectionMode) list->SetSelectionMode(*n.selectionMode);
    for (auto& item : n.listItems) {
      Object::Ptr made = list->AddItemFromPool(item.url);
      if (!made) continue;
      if (!item.name.empty()) made->SetName(item.name);
      if (item.title) made->SetText(*item.title);
    }
    if (n.isVirtual && *n.isVirtual) list->SetVirtual();
  }
  if (auto* c = dynamic_cast<Component*>(&o)) {
    for (auto& [ctrl, page] : n.pages) {
      if (auto controller = c->GetController(ctrl)) controller->SetSelectedIndex(page);
      else engine::Log::Warning("ui: \"" + n.name + "\" has no controller \"" + ctrl + "\"");
    }
  }
}

}  // namespace

// Builds objects from descriptions; references to other components are followed across
// packages, a reference back into a component being built is refused.
struct Builder {
  std::set<std::string> building;

  static const PackageData* Find(std::string_view name) {
    for (auto& p : Registry::Get().packages)
      if (p->d_->name == name) return p->d_.get();
    return nullptr;
  }

  Object::Ptr Placeholder(const NodeDesc& n) {
    auto c = std::make_shared<Component>();
    ApplyPlacement(*c, n);
    return c;
  }

  Object::Ptr BuildComponent(const PackageData& pkg, const ComponentDesc& d, Kind kind) {
    std::string key = pkg.name + "/" + d.self.name;
    if (!building.insert(key).second) {
      engine::Log::Error("ui: component \"" + key + "\" contains itself");
      return nullptr;
    }
    Object::Ptr obj = MakeEmpty(kind);
    auto* comp = static_cast<Component*>(obj.get());
    obj->SetName(d.self.name);
    ApplyPlacement(*obj, d.self);
    obj->SetXY(0, 0);
    for (auto& c : d.controllers) comp->AddController(std::make_shared<Controller>(c.name, c.pages, c.selected));
    std::vector<Object::Ptr> made;
    for (auto& n : d.children) {
      Object::Ptr child = Node(pkg, n);
      comp->AddChild(child);
      made.push_back(std::move(child));
    }
    for (size_t i = 0; i < d.children.size(); ++i) {
      const std::string& g = d.children[i].group;
      if (g.empty()) continue;
      if (auto group = comp->GetChild<Group>(g)) made[i]->SetGroup(group);
      else engine::Log::Warning("ui: \"" + key + "\" has no group \"" + g + "\"");
    }
    for (auto& t : d.transitions) {
      auto tr = std::make_shared<Transition>(t.name, t.items, t.labels);
      tr->SetAutoPlay(t.autoPlay, t.times, t.delay);
      comp->AddTransition(std::move(tr));
    }
    if (auto* label = dynamic_cast<Label*>(obj.get()); label && !d.self.title)
      if (auto title = comp->GetChild("title")) label->SetTitle(title->text());
    ApplyWidget(*obj, d.self);
    building.erase(key);
    return obj;
  }

  Object::Ptr Node(const PackageData& pkg, const NodeDesc& n) {
    Object::Ptr obj;
    if (!n.src.empty()) {
      const PackageData* from = n.srcPackage.empty() ? &pkg : Find(n.srcPackage);
      const std::string where = (n.srcPackage.empty() ? pkg.name : n.srcPackage) + "/" + n.src;
      auto it = from ? from->components.find(n.src) : decltype(pkg.components.end()){};
      if (!from || it == from->components.end()) {
        engine::Log::Error("ui: \"" + n.name + "\" refers to the missing component \"" + where + "\"");
      } else {
        Kind kind = n.kindGiven && n.kind != Kind::Component ? n.kind : it->second.self.kind;
        obj = BuildComponent(*from, it->second, kind);
      }
      if (!obj) return Placeholder(n);
    } else {
      obj = MakeEmpty(n.kind);
    }
    ApplyPlacement(*obj, n);
    ApplyWidget(*obj, n);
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
    static int nesting = 0;
    constexpr int kMaxNesting = 16;
    if (nesting >= kMaxNesting) {
      engine::Log::Error("ui: components nested too deeply at \"" + pkg.name + "/" + std::string(name) + "\"");
      return nullptr;
    }
    ++nesting;
    Builder b;
    Object::Ptr obj = b.BuildComponent(pkg, it->second, it->second.self.kind);
    --nesting;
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
    d = ParsePackage(description);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("ui: package description unreadable: ") + e.what());
    return nullptr;
  }
  if (auto existing = GetByName(d->name)) return existing;
  d->prefix = std::move(assetNamePrefix);
  d->loader = std::move(loader);
  auto p = std::make_shared<Package>(std::move(d));
  Registry::Get().packages.push_back(p);
  return p;
}

std::shared_ptr<Package> Package::GetByName(std::string_view name) {
  for (auto& p : Registry::Get().packages)
    if (p->d_->name == name) return p;
  return nullptr;
}

std::vector<std::shared_ptr<Package>> Package::packages() { return Registry::Get().packages; }

bool Package::RemovePackage(std::string_view name) {
  auto& list = Registry::Get().packages;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p->d_->name == name; });
  if (it == list.end()) return false;
  (*it)->UnloadAssets();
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

std::string Package::GetItemURL(std::string_view package, std::string_view item) {
  return "ui://" + std::string(package) + "/" + std::string(item);
}

const std::string& Package::name() const { return d_->name; }
const std::string& Package::assetNamePrefix() const { return d_->prefix; }

Object::Ptr Package::CreateObject(std::string_view component) const { return Builder::Create(*d_, component); }

bool Package::HasComponent(std::string_view component) const {
  return d_->components.count(std::string(component)) > 0;
}

std::vector<std::string> Package::componentNames() const { return d_->order; }

bool Package::assetsLoaded() const { return d_->assetsLoaded; }

void Package::LoadAllAssets() {
  for (auto& [id, r] : d_->resources) GetAsset(id);
}

void Package::UnloadAssets() {
  d_->loaded.clear();
  d_->assetsLoaded = false;
}

void Package::ReloadAssets() {
  std::erase_if(d_->loaded, [](auto& e) { return e.second.asset == nullptr; });  // failures are tried again
  d_->assetsLoaded = true;
}

size_t Package::loadedAssetCount() const {
  return static_cast<size_t>(std::count_if(d_->loaded.begin(), d_->loaded.end(), [](auto& e) { return e.second.asset != nullptr; }));
}

engine::ObjectPtr Package::GetAsset(std::string_view id) {
  if (!d_->assetsLoaded) return nullptr;
  std::string key(id);
  if (auto it = d_->loaded.find(key); it != d_->loaded.end()) return it->second.asset;
  auto r = d_->resources.find(key);
  if (r == d_->resources.end()) return nullptr;
  LoadedAsset entry;
  if (d_->loader) {
    std::string path = d_->prefix.empty() ? r->second.path : d_->prefix + "/" + r->second.path;
    engine::Guarded("ui resource loader", [&] {
      entry.asset = d_->loader(path, r->second.extension, r->second.type, entry.destroy);
    });
  }
  if (!entry.asset) engine::Log::Warning("ui: package \"" + d_->name + "\" could not load \"" + key + "\"");
  d_->loaded[key] = entry;  // a failure is not retried until the assets are reloaded
  return entry.asset;
}

}  // namespace ui
