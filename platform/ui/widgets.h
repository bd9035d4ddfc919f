#pragma once
// The widgets: text fields (template variables, markup, input), images, loaders, graphs that
// host engine scene objects, groups, labels, buttons, progress bars and combo boxes.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/ui/component.h"

namespace engine {
class Object;
class Texture;
}  // namespace engine

namespace ui {

class Package;
class List;

enum class Align { Left, Center, Right };

// How a text that is larger than its field fits it: None sets it as it is (one line per
// line of the text), Wrap breaks lines at the field's width, Shrink breaks them where the
// field has room for several lines (keeping a short text on one line in a low field) and makes
// the font smaller until the text fits, Clip breaks them and shows only the lines that fit whole.
enum class AutoSize { None, Wrap, Shrink, Clip };

// A text. With template variables on, "{name}" and "{name=default}" in the text are
// replaced by the variables set with SetVar once FlushVars is called.
class TextField : public Object {
 public:
  TextField() : TextField(Kind::Text) {}

  std::string text() const override { return text_; }
  void SetText(std::string text) override;
  // The text as shown: variables replaced (markup kept).
  const std::string& displayText() const { return display_; }

  engine::Color color() const { return color_; }
  void SetColor(engine::Color color) { Change(color_, color); }
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size) { Change(fontSize_, size); }
  Align align() const { return align_; }
  void SetAlign(Align align) { Change(align_, align); }
  // Shrink by default; inputs clip.
  AutoSize autoSize() const { return autoSize_; }
  void SetAutoSize(AutoSize mode) { Change(autoSize_, mode); }

  bool templateVars() const { return templateVars_; }
  void SetTemplateVars(bool on);
  // Sets a variable (turning template variables on); shown after FlushVars.
  TextField& SetVar(std::string name, std::string value);
  void FlushVars();

 protected:
  explicit TextField(Kind kind) : Object(kind), autoSize_(kind == Kind::Input ? AutoSize::Clip : AutoSize::Shrink) {}
  virtual void Refresh();
  // Refresh, marking the UI dirty when the shown text changes.
  void Redisplay();
  std::string text_;
  std::string display_;

 private:
  std::map<std::string, std::string, std::less<>> vars_;
  engine::Color color_{0, 0, 0, 1};
  int fontSize_ = 24;
  Align align_ = Align::Left;
  AutoSize autoSize_;
  bool templateVars_ = false;
};

// A text with the toolkit's bracket markup: [color=#RRGGBB]..[/color], [size=N]..[/size],
// [b], [i], [u], [url=..]..[/url], [img]..[/img].
class RichText : public TextField {
 public:
  RichText() : TextField(Kind::RichText) {}
  // The shown text without markup.
  std::string plainText() const { return StripMarkup(display_); }

  static std::string StripMarkup(std::string_view text);
  // Makes outside text safe to show: "[" becomes "[[" so that no markup is read from it.
  static std::string Escape(std::string_view text);
};

// A text the player types into.
class TextInput : public TextField {
 public:
  TextInput() : TextField(Kind::Input) {}

  const std::string& promptText() const { return prompt_; }
  void SetPromptText(std::string prompt);
  bool password() const { return password_; }
  void SetPassword(bool on);
  // In characters (UTF-8 code points); 0: no limit. Applies to typed text.
  int maxLength() const { return maxLength_; }
  void SetMaxLength(int length) { maxLength_ = length < 0 ? 0 : length; }
  bool editable() const { return editable_; }
  void SetEditable(bool on) { editable_ = on; }

  // The player replaces the text (cut to the maximum length); a change calls onChanged.
  // False when the input is not editable or cannot be reached.
  bool Type(std::string text);
  // The player submits (the return key); calls onSubmit.
  bool Submit();

  Event<TextInput&> onChanged;
  Event<TextInput&> onSubmit;

 protected:
  void Refresh() override;
  bool clickable() const override { return true; }
  void OnDispose() override;

 private:
  std::string prompt_;
  int maxLength_ = 0;
  bool password_ = false;
  bool editable_ = true;
};

// A picture: a package resource ("ui://Package/id") or a built-in texture path.
class Image : public Object {
 public:
  Image() : Object(Kind::Image) {}
  const std::string& url() const { return url_; }
  void SetUrl(std::string url) { Change(url_, std::move(url)); }
  std::string icon() const override { return url_; }
  void SetIcon(std::string url) override { SetUrl(std::move(url)); }
  engine::Color color() const { return color_; }
  void SetColor(engine::Color color) { Change(color_, color); }
  // The texture now, or nullptr (unknown resource, or its package's assets are unloaded).
  std::shared_ptr<engine::Texture> texture() const;

 private:
  std::string url_;
  engine::Color color_{1, 1, 1, 1};
};

// Shows a url: a component of a package (made a child) or a picture.
class Loader : public Component {
 public:
  Loader() : Component(Kind::Loader) {}

  const std::string& url() const { return url_; }
  // "ui://Package/Component" loads that component; other urls show a picture.
  void SetUrl(std::string url);
  std::string icon() const override { return url_; }
  void SetIcon(std::string url) override { SetUrl(std::move(url)); }
  // The loaded component, or nullptr.
  std::shared_ptr<Component> component() const { return content_; }
  std::shared_ptr<engine::Texture> texture() const;
  // Shows a texture given directly (the url is cleared).
  void SetTexture(std::shared_ptr<engine::Texture> texture);

 protected:
  void OnDispose() override;

 private:
  void ClearContent();
  std::string url_;
  std::shared_ptr<Component> content_;
  std::shared_ptr<engine::Texture> texture_;
};

// Hosts engine scene objects inside the UI: the wrapper's own scene object hangs under the
// graph's, and the wrapped target under the wrapper's, so they follow the graph on stage.
class SceneWrapper {
 public:
  SceneWrapper();
  ~SceneWrapper();
  SceneWrapper(const SceneWrapper&) = delete;
  SceneWrapper& operator=(const SceneWrapper&) = delete;

  engine::SceneObject* sceneObject() const { return so_.get(); }
  engine::SceneObject* target() const;
  // Wraps a new target (nullptr: none); the previous one is detached to the top level and
  // returned. cloneMaterials is a renderer hint.
  engine::SceneObject* SetTarget(engine::SceneObject* target, bool cloneMaterials = false);
  bool cloneMaterials() const { return cloneMaterials_; }

 private:
  std::shared_ptr<engine::SceneObject> so_;
  std::weak_ptr<engine::SceneObject> target_;
  bool cloneMaterials_ = false;
};

class Graph : public Object {
 public:
  Graph() : Object(Kind::Graph) {}
  ~Graph() override;
  const std::shared_ptr<SceneWrapper>& wrapper() const { return wrapper_; }
  // Displays the wrapper (nullptr: nothing).
  void SetWrapper(std::shared_ptr<SceneWrapper> wrapper);

 protected:
  void OnDispose() override;

 private:
  std::shared_ptr<SceneWrapper> wrapper_;
};

// A logical group of siblings: members are shown only while the group is visible.
class Group : public Object {
 public:
  Group() : Object(Kind::Group) {}
};

// A component with a title and an icon. A child named "title" shows the title, a child
// named "icon" the icon.
class Label : public Component {
 public:
  Label() : Label(Kind::Label) {}

  const std::string& title() const { return title_; }
  void SetTitle(std::string title);
  std::string text() const override { return title_; }
  void SetText(std::string text) override { SetTitle(std::move(text)); }
  std::string icon() const override { return icon_; }
  void SetIcon(std::string icon) override;

 protected:
  explicit Label(Kind kind) : Component(kind) {}
  bool opaqueToTouch() const override { return true; }

 private:
  std::string title_;
  std::string icon_;
};

enum class ButtonMode { Common, Check, Radio };

class Button : public Label {
 public:
  Button() : Label(Kind::Button) {}

  ButtonMode mode() const { return mode_; }
  void SetMode(ButtonMode mode) { Change(mode_, mode); }
  bool selected() const { return selected_; }
  void SetSelected(bool selected);
  // Check buttons flip and radio buttons select themselves on a click (on by default).
  bool changeStateOnClick() const { return changeStateOnClick_; }
  void SetChangeStateOnClick(bool on) { changeStateOnClick_ = on; }

  // Ties the button to a page of a controller (null unties it): the button is selected
  // exactly while the page is, and a click selects the page. Radio buttons tied to the pages
  // of one controller so form a group with one selected.
  void SetRelatedController(const std::shared_ptr<Controller>& controller, int page);
  std::shared_ptr<Controller> relatedController() const { return related_.lock(); }
  int relatedPage() const { return relatedPage_; }

  // Called before every button's own handling of a click: the hook, the selection change,
  // then the button's click listeners.
  static Event<Button&>& clickHook();

  // A selection change by a click (not by SetSelected).
  Event<Button&> onChanged;

 protected:
  void HandleClick(InputEvent& event) override;
  bool clickable() const override { return true; }
  void OnDispose() override;

 private:
  void Untie();

  ButtonMode mode_ = ButtonMode::Common;
  bool selected_ = false;
  bool changeStateOnClick_ = true;
  std::weak_ptr<Controller> related_;
  int relatedPage_ = -1;
  int relatedListener_ = 0;
};

enum class ProgressTitle { Percent, ValueAndMax, Value, Max };

// A bar from min to max. A child "title" shows the value, a child "bar" is sized to it.
class ProgressBar : public Component {
 public:
  ProgressBar() : Component(Kind::ProgressBar) {}

  double value() const { return value_; }
  void SetValue(double value);
  double min() const { return min_; }
  void SetMin(double min);
  double max() const { return max_; }
  void SetMax(double max);
  ProgressTitle titleType() const { return titleType_; }
  void SetTitleType(ProgressTitle type);
  std::string text() const override;

  // Moves the value to `value` over `duration` seconds (real time) from the current one.
  void TweenValue(double value, float duration);
  bool tweening() const;
  void StopTween();

 protected:
  void OnChildrenChanged() override;

 private:
  class ValueTween;
  void Update();
  double value_ = 0, min_ = 0, max_ = 100;
  ProgressTitle titleType_ = ProgressTitle::Percent;
  float barFullWidth_ = -1;
  std::shared_ptr<ValueTween> tween_;
};

// A drop-down choice of texts with a parallel list of values. A click opens the items as a
// popup below (or above) the box; choosing one selects it and calls onChanged.
class ComboBox : public Label {
 public:
  ComboBox() : Label(Kind::ComboBox) {}
  ~ComboBox() override;

  const std::vector<std::string>& items() const { return items_; }
  void SetItems(std::vector<std::string> items);
  const std::vector<std::string>& values() const { return values_; }
  void SetValues(std::vector<std::string> values) { values_ = std::move(values); }

  // -1: nothing selected. Selecting sets the title to the item's text.
  int selectedIndex() const { return selected_; }
  void SetSelectedIndex(int index);
  // The selected item's value ("" when none).
  std::string value() const;
  // Selects the first item with that value (none when missing).
  void SetValue(std::string_view value);
  int visibleItemCount() const { return visibleItemCount_; }
  void SetVisibleItemCount(int count) { visibleItemCount_ = count < 1 ? 1 : count; }

  // Opens the items as a popup; the popup's items are buttons in item order.
  void OpenDropdown();
  // The item list of the open (or last opened) drop-down, or nullptr.
  std::shared_ptr<List> dropdown() const { return dropdown_; }

  // The player chose an item (also when it was already selected).
  Event<ComboBox&> onChanged;

 protected:
  void HandleClick(InputEvent& event) override;
  bool clickable() const override { return true; }
  void OnDispose() override;

 private:
  std::vector<std::string> items_;
  std::vector<std::string> values_;
  int selected_ = -1;
  int visibleItemCount_ = 10;
  std::shared_ptr<List> dropdown_;
};

}  // namespace ui
