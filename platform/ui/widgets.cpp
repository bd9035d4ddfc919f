/*
 * Implements the toolkit's widgets on top of Object and Component. Setters store the new state,
 * derive what is shown from it and mark the object for redrawing; composite widgets pass their
 * state on to children found by the names "title", "icon" and "bar", and work without them. Text
 * goes from text_ through a Refresh, which differs by class, into display_. Clicks enter through
 * HandleClick, where handlers may dispose the widget, so it holds a pointer to itself while it
 * runs. Value tweens run on the ticker, and a combo box shows its list as a popup of the root.
 */
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/ui/controller.h"
#include "platform/ui/list.h"
#include "platform/ui/package.h"
#include "platform/ui/root.h"
#include "platform/ui/ticker.h"

namespace ui {

namespace {

// Judges by the lead byte alone: 0xC3 gives 2, 0xE4 gives 3. A stray continuation byte counts as
// 1, so scans that add this length always move forward.
size_t CodePointLength(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c >> 5) == 0x6) return 2;
  if ((c >> 4) == 0xE) return 3;
  if ((c >> 3) == 0x1E) return 4;
  return 1;
}

size_t CountCodePoints(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i += CodePointLength(static_cast<unsigned char>(s[i]))) ++n;
  return n;
}

// Input limits count UTF-16 code units: a four-byte sequence is two.
size_t Utf16Units(unsigned char lead) { return CodePointLength(lead) == 4 ? 2 : 1; }

size_t CountUtf16Units(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i += CodePointLength(static_cast<unsigned char>(s[i])))
    n += Utf16Units(static_cast<unsigned char>(s[i]));
  return n;
}

// Cuts before a character that would pass the limit, so none is split: with count 3, two letters
// and a four-byte character give 2 + 2 > 3 and only the letters stay.
std::string FirstUtf16Units(std::string_view s, size_t count) {
  size_t i = 0;
  for (size_t n = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (n + Utf16Units(lead) > count) break;
    n += Utf16Units(lead);
    i += CodePointLength(lead);
  }
  // A sequence broken off at the end of the string can carry i past it, hence the min.
  return std::string(s.substr(0, std::min(i, s.size())));
}

// A package URL is looked up only in its package, giving null when the package is missing or the
// asset is no texture; any other non-empty string is loaded as a resource.
std::shared_ptr<engine::Texture> TextureOf(const std::string& url) {
  if (url.empty()) return nullptr;
  std::string pkg, item;
  if (ParseUrl(url, &pkg, &item)) {
    auto p = Package::GetByName(pkg);
    return p ? std::dynamic_pointer_cast<engine::Texture>(p->GetAsset(item)) : nullptr;
  }
  return engine::Resources::Load<engine::Texture>(url);
}

// Whole numbers print without a point and others with at most two decimals, trailing zeros
// dropped: 3.0 gives "3", 2.5 gives "2.5", 2.999 rounds to "3.00" and ends as "3".
std::string FormatNumber(double v) {
  if (std::abs(v - std::round(v)) < 1e-9) return std::to_string(static_cast<long long>(std::llround(v)));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

// ---- TextField ----

void TextField::SetText(std::string text) {
  if (disposed()) return;
  const bool wasEmpty = text_.empty();
  text_ = std::move(text);
  Redisplay();
  if (text_.empty() != wasEmpty) MarkDirty();  // an input's prompt is drawn fainter than a text
}

void TextField::SetTemplateVars(bool on) {
  templateVars_ = on;
  Redisplay();
}

TextField& TextField::SetVar(std::string name, std::string value) {
  // Only stores the value and turns templates on; the shown text stays as it is until FlushVars or
  // another redisplay, so several variables can be chained and shown together.
  templateVars_ = true;
  vars_[std::move(name)] = std::move(value);
  return *this;
}

void TextField::FlushVars() { Redisplay(); }

void TextField::Redisplay() {
  // Compares before and after so that a refresh giving the same text costs no redraw.
  std::string before = display_;
  Refresh();
  if (display_ != before) MarkDirty();
}

void TextField::Refresh() {
  if (!templateVars_) {
    display_ = text_;
    return;
  }
  // Replaces {key} and {key=default}: "Hi {n=you}" becomes "Hi Ann" with n set to Ann, and "Hi
  // you" without it. Inserted values are not scanned again, so braces inside them stay literal.
  std::string out;
  out.reserve(text_.size());
  size_t i = 0;
  while (i < text_.size()) {
    size_t open = text_.find('{', i);
    size_t close = open == std::string::npos ? open : text_.find('}', open);
    // No opening brace, or one that is never closed: the rest is plain text.
    if (close == std::string::npos) {
      out.append(text_, i, std::string::npos);
      break;
    }
    out.append(text_, i, open - i);
    std::string_view body(text_.data() + open + 1, close - open - 1);
    size_t eq = body.find('=');
    std::string_view key = body.substr(0, eq);
    if (auto it = vars_.find(key); it != vars_.end()) {
      out += it->second;
    } else if (eq != std::string_view::npos) {
      out += body.substr(eq + 1);
    } else {
      out.append(text_, open, close - open + 1);  // unknown, no default: kept as written
    }
    i = close + 1;
  }
  display_ = std::move(out);
}

// ---- RichText ----

std::string RichText::StripMarkup(std::string_view text) {
  // Only these tags are markup; other brackets are text. "[b]Hi[/b] [x] [[" becomes "Hi [x] [".
  static constexpr std::string_view kTags[] = {"color", "size", "b", "i", "u", "url", "img", "font"};
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '[') {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '[') {  // an escaped bracket
      out += '[';
      ++i;
      continue;
    }
    size_t close = text.find(']', i);
    if (close == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    std::string_view tag = text.substr(i + 1, close - i - 1);
    // Reduces closing tags and tags with a value to the bare name: "/color" and "color=red" both
    // become "color".
    if (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
    tag = tag.substr(0, tag.find('='));
    bool known = false;
    for (auto k : kTags) known = known || tag == k;
    // Only the bracket is put out and the scan goes on right after it, so a known tag further
    // inside is still found.
    if (!known) {
      out += '[';
      continue;
    }
    i = close;
  }
  return out;
}

std::string RichText::Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Doubling the opening bracket is enough, as StripMarkup turns "[[" back into one: "a[b]"
  // becomes "a[[b]" and strips to "a[b]" again.
  for (char c : text) {
    out += c;
    if (c == '[') out += '[';
  }
  return out;
}

// ---- TextInput ----

void TextInput::SetPromptText(std::string prompt) {
  prompt_ = std::move(prompt);
  Redisplay();
}

void TextInput::SetPassword(bool on) {
  password_ = on;
  Redisplay();
}

// Replaces the template handling of TextField, so braces typed by the user stay as they are. The
// prompt is shown unmasked even for a password, and masking draws one star per code point, not per
// byte.
void TextInput::Refresh() {
  if (text_.empty()) {
    display_ = prompt_;
  } else if (password_) {
    display_.assign(CountCodePoints(text_), '*');
  } else {
    display_ = text_;
  }
}

bool TextInput::Type(std::string text) {
  // Typing replaces the whole text and needs an editable field that a click could reach now;
  // otherwise nothing changes.
  if (!editable_ || !Root::inst().CanReach(*this)) return false;
  if (maxLength_ > 0 && CountUtf16Units(text) > static_cast<size_t>(maxLength_))
    text = FirstUtf16Units(text, static_cast<size_t>(maxLength_));
  // Compared after the cut to maxLength_, so input that differs only beyond the limit is accepted
  // without calling onChanged.
  if (text == text_) return true;
  text_ = std::move(text);
  Redisplay();
  // Redisplay marks only a changed display_. Typing the prompt's own words, or a password of the
  // same length, leaves that string equal though the text is new.
  MarkDirty();
  onChanged.Call(*this);
  return true;
}

void TextInput::OnDispose() {
  onChanged.Clear();
  onSubmit.Clear();
}

bool TextInput::Submit() {
  // Needs reach but not editable_, so a read-only field can still be submitted.
  if (!Root::inst().CanReach(*this)) return false;
  onSubmit.Call(*this);
  return true;
}

// ---- Image and Loader ----

std::shared_ptr<engine::Texture> Image::texture() const { return TextureOf(url_); }

void Loader::SetUrl(std::string url) {
  // The same URL is a no-op only while no texture was set directly; SetTexture empties url_, so an
  // empty URL must still get through to clear that texture.
  if (disposed() || (url == url_ && !texture_)) return;
  ClearContent();
  url_ = std::move(url);
  MarkDirty();
  std::string pkg, item;
  if (!ParseUrl(url_, &pkg, &item)) return;
  auto p = Package::GetByName(pkg);
  if (!p || !p->HasComponent(item)) return;  // a picture, or nothing to show
  // A URL naming a component is built as a child; a picture URL only stays in url_ and is resolved
  // by texture().
  content_ = std::dynamic_pointer_cast<Component>(p->CreateObject(item));
  if (content_) AddChild(content_);
}

std::shared_ptr<engine::Texture> Loader::texture() const {
  // A texture set directly wins; otherwise component content suppresses the picture, and only then
  // is the URL looked up, anew at each call.
  if (texture_) return texture_;
  return content_ ? nullptr : TextureOf(url_);
}

void Loader::SetTexture(std::shared_ptr<engine::Texture> texture) {
  // A null texture passes this test, so it empties the loader.
  if (texture && texture == texture_ && url_.empty()) return;
  ClearContent();
  url_.clear();
  texture_ = std::move(texture);
  MarkDirty();
}

void Loader::ClearContent() {
  if (content_) {
    RemoveChild(*content_, true);
    content_.reset();
  }
  texture_.reset();
}

void Loader::OnDispose() {
  content_.reset();
  texture_.reset();
  Component::OnDispose();
}

// ---- Graph and SceneWrapper ----

SceneWrapper::SceneWrapper() {
  // The holder waits under Parking() until a Graph takes it; the target hangs below it and so
  // moves along with it.
  engine::SceneObject* so = engine::SceneObject::Create("SceneWrapper", false);
  so->SetParent(Parking(), false);
  so_ = so->shared();
}

// The target is detached before the holder is destroyed, and only if it is still below it: one
// that was since moved to another parent is left there.
SceneWrapper::~SceneWrapper() {
  // The wrapped object belongs to whoever gave it; it survives the wrapper.
  if (auto t = target_.lock(); t && t->alive() && t->parent() == so_.get()) t->SetParent(nullptr, false);
  if (so_ && so_->alive()) so_->Destroy();
}

engine::SceneObject* SceneWrapper::target() const {
  auto t = target_.lock();
  return t && t->alive() ? t.get() : nullptr;
}

// Swaps the held object and returns the previous one, which is detached but not destroyed; null
// just releases it. For an unchanged target only cloneMaterials_ is updated. The target is held
// weakly, so the wrapper doesn't keep it alive.
engine::SceneObject* SceneWrapper::SetTarget(engine::SceneObject* target, bool cloneMaterials) {
  engine::SceneObject* previous = this->target();
  cloneMaterials_ = cloneMaterials;
  if (previous == target) return previous;
  if (previous && previous->parent() == so_.get()) previous->SetParent(nullptr, false);
  target_.reset();
  if (target && target->alive() && so_->alive()) {
    target->SetParent(so_.get(), false);
    target_ = target->weak();
  }
  return previous;
}

Graph::~Graph() { SetWrapper(nullptr); }

void Graph::SetWrapper(std::shared_ptr<SceneWrapper> wrapper) {
  if (wrapper_ == wrapper) return;
  // The old wrapper is hidden and parked, not destroyed, because it is shared and another holder
  // may show it again.
  if (wrapper_ && wrapper_->sceneObject()->alive()) {
    wrapper_->sceneObject()->SetActive(false);
    wrapper_->sceneObject()->SetParent(Parking(), false);
  }
  wrapper_ = std::move(wrapper);
  // Without a live scene object of its own the graph keeps the wrapper but leaves it where it is.
  if (wrapper_ && wrapper_->sceneObject()->alive() && sceneObject() && sceneObject()->alive()) {
    wrapper_->sceneObject()->SetParent(sceneObject(), false);
    wrapper_->sceneObject()->SetActive(true);
  }
}

void Graph::OnDispose() { SetWrapper(nullptr); }

// ---- Label and Button ----

void Label::SetTitle(std::string title) {
  if (disposed()) return;
  Change(title_, std::move(title));
  // The title is stored even without such a child, which then doesn't get it later by itself; add
  // the child before setting the title.
  if (auto c = GetChild("title")) c->SetText(title_);
}

void Label::SetIcon(std::string icon) {
  if (disposed()) return;
  Change(icon_, std::move(icon));
  if (auto c = GetChild("icon")) c->SetIcon(icon_);
}

Event<Button&>& Button::clickHook() {
  // One event shared by all buttons; HandleClick calls it before the button's own state changes
  // and handlers.
  static auto* hook = new Event<Button&>();  // never destroyed: outlives static destructors
  return *hook;
}

void Button::SetSelected(bool selected) { Change(selected_, selected); }

void Button::SetRelatedController(const std::shared_ptr<Controller>& controller, int page) {
  // The old tie goes first, so a null controller or a missing page leaves the button untied.
  Untie();
  if (!controller) return;
  if (page < 0 || static_cast<size_t>(page) >= controller->pageCount()) {
    std::string message = "ui: button \"";
    message += name();
    message += "\" tied to a missing page ";
    message += std::to_string(page);
    message += " of \"";
    message += controller->name();
    message += '"';
    engine::Log::Warning(message);
    return;
  }
  related_ = controller;
  relatedPage_ = page;
  std::weak_ptr<Object> weak = weak_from_this();
  // The listener holds the button weakly so that the controller doesn't keep it alive. The cast
  // holds because the pointer was taken from this button.
  relatedListener_ = controller->onChanged.Add([weak, page](Controller& c) {
    if (auto self = weak.lock()) Change(static_cast<Button*>(self.get())->selected_, c.selectedIndex() == page);
  });
  // The listener hears only later changes, so the present page is taken over here.
  Change(selected_, controller->selectedIndex() == page);
}

void Button::Untie() {
  if (auto controller = related_.lock()) controller->onChanged.Remove(relatedListener_);
  related_.reset();
  relatedPage_ = -1;
  relatedListener_ = 0;
}

void Button::OnDispose() {
  Untie();
  onChanged.Clear();
  Label::OnDispose();
}

void Button::HandleClick(InputEvent& event) {
  // Keeps the button alive to the end, as handlers may drop the last other reference. Disposal is
  // checked after the calls out, since what follows would act on a dead button.
  Ptr keep = self();
  clickHook().Call(*this);
  if (disposed()) return;
  if (changeStateOnClick_) {
    bool was = selected_;
    if (auto controller = related_.lock()) {
      controller->SetSelectedIndex(relatedPage_);  // its listeners select this button, deselect the others
      if (disposed()) return;
    } else if (mode_ != ButtonMode::Common) {
      // A click toggles a Check button but only ever selects the other kind, so clicking a
      // selected one leaves it on, skips onChanged and still calls onClick.
      Change(selected_, mode_ == ButtonMode::Check ? !selected_ : true);
    }
    if (selected_ != was) onChanged.Call(*this);
  }
  if (!disposed()) onClick.Call(event);
}

// ---- ProgressBar ----

class ProgressBar::ValueTween : public Ticking {
 public:
  // Moves a bar's value linearly on real time: from 20 to 80 over 2 seconds, 0.5 seconds in gives
  // p = 0.25 and value 35. The weak pointer lets the bar go away during the tween.
  ValueTween(std::weak_ptr<ProgressBar> bar, double from, double to, float duration)
      : bar_(std::move(bar)), from_(from), to_(to), duration_(duration) {}
  bool Tick(float unscaledDt, float) override {
    auto bar = bar_.lock();
    if (!bar || !active) return false;
    elapsed_ += unscaledDt;
    double p = duration_ > 0 ? std::min(1.0, static_cast<double>(elapsed_ / duration_)) : 1.0;
    // Writes value_ directly: SetValue would call StopTween and end this very tween.
    Change(bar->value_, from_ + (to_ - from_) * p);
    bar->Update();
    if (p >= 1.0) active = false;
    return active;
  }
  bool active = true;

 private:
  std::weak_ptr<ProgressBar> bar_;
  double from_, to_;
  float duration_;
  float elapsed_ = 0;
};

void ProgressBar::SetValue(double value) {
  // A value set directly must end a running tween, or its next tick would overwrite it. The value
  // is stored unclamped; only the percentage and the bar's width are limited.
  StopTween();
  Change(value_, value);  // a bar without parts draws its value itself
  Update();
}

void ProgressBar::SetMin(double min) {
  Change(min_, min);
  Update();
}

void ProgressBar::SetMax(double max) {
  Change(max_, max);
  Update();
}

void ProgressBar::SetTitleType(ProgressTitle type) {
  Change(titleType_, type);
  Update();
}

std::string ProgressBar::text() const {
  switch (titleType_) {
    case ProgressTitle::Percent: {
      double range = max_ - min_;
      // With min 10, max 30 and value 15 this is 25. An empty or reversed range gives 0 and avoids
      // the division.
      double pct = range > 0 ? std::clamp((value_ - min_) / range, 0.0, 1.0) * 100 : 0;
      return FormatNumber(std::round(pct)) + "%";
    }
    case ProgressTitle::ValueAndMax: return FormatNumber(value_) + "/" + FormatNumber(max_);
    case ProgressTitle::Value: return FormatNumber(value_);
    case ProgressTitle::Max: return FormatNumber(max_);
  }
  return {};
}

void ProgressBar::TweenValue(double value, float duration) {
  StopTween();
  auto self = As<ProgressBar>();
  // Without a shared pointer to itself the bar can't be followed by a tween, so the value is set
  // at once.
  if (!self) {
    SetValue(value);
    return;
  }
  tween_ = std::make_shared<ValueTween>(self, value_, value, duration);
  StartTicking(tween_);
}

bool ProgressBar::tweening() const { return tween_ && tween_->active; }

void ProgressBar::StopTween() {
  // The ticker may still hold the tween during its own Tick, so clearing the flag is what stops
  // it; dropping the pointer alone might not.
  if (tween_) tween_->active = false;
  tween_.reset();
}

// Parts added after the value was set get their text and width here.
void ProgressBar::OnChildrenChanged() { Update(); }

void ProgressBar::Update() {
  if (disposed()) return;
  if (auto title = GetChild("title")) title->SetText(text());
  if (auto bar = GetChild("bar")) {
    // The full width is taken once, before the first resize. Measured again it would shrink step
    // by step: 200 at half is 100, and the next update would make it 50.
    if (barFullWidth_ < 0) barFullWidth_ = bar->width();
    double range = max_ - min_;
    double ratio = range > 0 ? std::clamp((value_ - min_) / range, 0.0, 1.0) : 0;
    bar->SetSize(static_cast<float>(barFullWidth_ * ratio), bar->height());
  }
}

// ---- ComboBox ----

ComboBox::~ComboBox() {
  if (dropdown_) dropdown_->Dispose();
}

void ComboBox::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  if (items_.empty()) {
    selected_ = -1;
  } else if (selected_ >= static_cast<int>(items_.size())) {
    // A selection past the new end moves to the last item: index 4 with three items left becomes
    // 2. onChanged isn't called and values_ isn't touched.
    selected_ = static_cast<int>(items_.size()) - 1;
  }
  if (selected_ >= 0) SetTitle(items_[static_cast<size_t>(selected_)]);
}

void ComboBox::SetSelectedIndex(int index) {
  if (index < -1 || index >= static_cast<int>(items_.size())) {
    engine::Log::Warning("ui: combo box \"" + name() + "\" has no item " + std::to_string(index));
    return;
  }
  // -1 selects nothing and leaves the title as it was. Setting the index from code doesn't call
  // onChanged; picking from the list does.
  selected_ = index;
  if (index >= 0) SetTitle(items_[static_cast<size_t>(index)]);
}

std::string ComboBox::value() const {
  // values_ runs parallel to items_ and may be shorter; an item without a value gives an empty
  // string.
  return selected_ >= 0 && static_cast<size_t>(selected_) < values_.size() ? values_[static_cast<size_t>(selected_)]
                                                                          : std::string{};
}

void ComboBox::SetValue(std::string_view value) {
  auto it = std::find(values_.begin(), values_.end(), value);
  int index = it == values_.end() ? -1 : static_cast<int>(it - values_.begin());
  // A value with no item beside it counts as not found, so it clears the selection instead of
  // raising the warning.
  if (index >= static_cast<int>(items_.size())) index = -1;
  SetSelectedIndex(index);
}

void ComboBox::OpenDropdown() {
  if (items_.empty() || disposed()) return;
  auto self = As<ComboBox>();
  if (!self) return;
  if (!dropdown_) {
    dropdown_ = std::make_shared<List>();
    dropdown_->SetName("dropdown");
    // The combo box owns the list and the list owns this listener, so a shared pointer here would
    // be a cycle that keeps both alive.
    std::weak_ptr<ComboBox> weak = self;
    dropdown_->onClickItem.Add([weak](const Ptr& item) {
      auto combo = weak.lock();
      if (!combo || !combo->dropdown_) return;
      // The row's child index is the item index, because the rows are the list's only children
      // added here and go in by item order.
      int index = combo->dropdown_->GetChildIndex(*item);
      if (index < 0 || index >= static_cast<int>(combo->items_.size())) return;
      combo->SetSelectedIndex(index);
      // The selection is set and the popup hidden before onChanged, so its handlers see the final
      // state. Picking the selected item again calls it too.
      Root::inst().HidePopup(combo->dropdown_.get());
      combo->onChanged.Call(*combo);
    });
  }
  // The list is kept but its rows are rebuilt at each opening, to follow the present items, size
  // and selection.
  dropdown_->RemoveChildren(true);
  const float itemHeight = std::max(1.0f, height());
  // Items show their text as the box's title does: rich text, in the title's size.
  auto title = std::dynamic_pointer_cast<TextField>(GetChild("title"));
  // Without a text title the size is half the row height within 8 to 32: a height of 40 gives 20.
  const int fontSize = title ? title->fontSize() : std::clamp(static_cast<int>(itemHeight * 0.5f), 8, 32);
  for (size_t i = 0; i < items_.size(); ++i) {
    auto b = std::make_shared<Button>();
    b->SetName("item" + std::to_string(i));
    b->SetSize(width(), itemHeight);
    auto bg = std::make_shared<Image>();
    bg->SetName("bg");
    bg->SetSize(width(), itemHeight);
    // Background and text take no touches, so a touch lands on the row's button.
    bg->SetTouchable(false);
    b->AddChild(bg);
    b->TieChild(*bg, Tie::Stretch, Tie::Stretch);
    auto text = std::make_shared<RichText>();
    text->SetName("title");
    text->SetSize(width(), itemHeight);
    text->SetFontSize(fontSize);
    text->SetColor({1, 1, 1, 1});
    text->SetAlign(Align::Center);
    text->SetTouchable(false);
    b->AddChild(text);
    b->TieChild(*text, Tie::Stretch, Tie::Stretch);
    // Comes after the text child was added, since SetTitle passes the title on only to a child
    // already there.
    b->SetTitle(items_[i]);
    b->SetMode(ButtonMode::Radio);
    b->SetSelected(static_cast<int>(i) == selected_);
    dropdown_->AddChild(b);
  }
  // The list is no taller than its visible rows: ten items with six visible and rows 40 high give
  // 240.
  size_t shown = std::min(items_.size(), static_cast<size_t>(visibleItemCount_));
  dropdown_->SetSize(width(), itemHeight * static_cast<float>(shown));
  Root::inst().ShowPopup(dropdown_, this, PopupDirection::Auto);
}

void ComboBox::HandleClick(InputEvent& event) {
  Ptr keep = self();
  OpenDropdown();
  onClick.Call(event);
}

void ComboBox::OnDispose() {
  onChanged.Clear();
  // The list is a popup of the root, not a child, so the combo box must dispose it itself.
  if (dropdown_) dropdown_->Dispose();
  dropdown_.reset();
  Label::OnDispose();
}

}  // namespace ui
