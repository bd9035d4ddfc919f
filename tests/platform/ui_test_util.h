#pragma once
// Packages and helpers shared by the UI toolkit tests.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/ui/ui.h"
#include "tests/support/fixture.h"

namespace uitest {

// The tests rely on the names and numbers in here: a run time of 0.5 s for "show", a limit of 6 on
// "nameInput" and a "Bar" 300 wide, for example. Window also reaches into the package "Other",
// through the url of its loader and through its child "sub", so creating it calls for both
// packages.
inline constexpr const char* kTestPackage = R"({
  "name": "Test",
  "resources": [
    {"id": "bg", "file": "bg.png"},
    {"id": "click", "file": "click.wav", "type": "sound"}
  ],
  "components": [
    {"name": "Window", "size": [800, 600], "opaque": true,
     "controllers": [{"name": "viewCtr", "pages": ["normal", "warn", "busy"]}],
     "children": [
       {"type": "image", "name": "bg", "url": "ui://Test/bg", "size": [800, 600], "touchable": false},
       {"type": "text", "name": "title", "xy": [20, 10], "size": [400, 50], "text": "标题",
        "fontSize": 36, "color": "#FFCC00", "align": "center"},
       {"type": "richtext", "name": "desc", "xy": [20, 80], "size": [760, 100], "text": "[color=#FF0000]红[/color]色"},
       {"type": "text", "name": "count", "xy": [20, 200], "text": "还剩{n=0}次", "vars": true},
       {"type": "input", "name": "nameInput", "xy": [20, 300], "size": [400, 60], "prompt": "请输入账号", "maxLength": 6},
       {"type": "button", "name": "okBtn", "src": "Button", "xy": [100, 500], "title": "确定"},
       {"type": "button", "name": "cancelBtn", "src": "Button", "xy": [500, 500]},
       {"type": "loader", "name": "icon", "xy": [400, 0], "size": [400, 300], "url": "ui://Other/Content"},
       {"type": "group", "name": "ouGroup"},
       {"type": "text", "name": "ouValue", "group": "ouGroup", "text": "0"},
       {"type": "graph", "name": "model", "size": [100, 100]},
       {"type": "progress", "name": "bar", "src": "Bar", "xy": [0, 380], "value": 3, "max": 10, "titleType": "valueAndMax"},
       {"type": "combo", "name": "box", "src": "Combo", "xy": [500, 380], "items": ["全部", "火", "冰"],
        "values": ["0", "1", "2"], "selectedIndex": 0},
       {"type": "list", "name": "list", "xy": [0, 700], "size": [800, 300], "defaultItem": "ui://Test/Item",
        "lineGap": 10, "listItems": [{"name": "first", "title": "一"}, {"title": "二"}]},
       {"type": "component", "name": "sub", "src": "Content", "pkg": "Other", "xy": [0, 1100], "pages": {"c1": 1}}
     ],
     "transitions": [
       {"name": "show", "autoPlay": true, "labels": {"showEnd": 0.5},
        "items": [{"type": "scale", "duration": 0.5, "ease": "backOut", "start": [0, 0], "end": [1, 1]}]},
       {"name": "hide", "items": [{"type": "alpha", "duration": 0.25, "start": 1, "end": 0}]}
     ]},
    {"name": "Button", "type": "button", "size": [200, 80],
     "children": [{"type": "text", "name": "title", "size": [200, 80], "text": "按钮"}]},
    {"name": "Bar", "type": "progress", "size": [300, 30],
     "children": [{"type": "image", "name": "bar", "size": [300, 30]}, {"type": "text", "name": "title"}]},
    {"name": "Combo", "type": "combo", "size": [200, 60], "children": [{"type": "text", "name": "title"}]},
    {"name": "Item", "type": "button", "size": [800, 100], "mode": "radio",
     "children": [{"type": "text", "name": "title", "size": [400, 100]},
                  {"type": "button", "name": "getBtn", "src": "Button", "xy": [600, 10]}]},
    {"name": "Cell", "size": [200, 200]}
  ]
})";

// Content is used from Window in two ways, as a nested component whose controller "c1" is set to
// page 1, and as what a loader shows.
inline constexpr const char* kOtherPackage = R"({
  "name": "Other",
  "components": [
    {"name": "Content", "size": [400, 300],
     "controllers": [{"name": "c1", "pages": ["a", "b"]}],
     "children": [{"type": "button", "name": "closeBtn", "size": [60, 60], "xy": [340, 0]}]}
  ]
})";

// Records every asset request of a package.
struct AssetRequests {
  struct Request {
    std::string path, extension;
    ui::AssetType type;
  };
  std::vector<Request> requests;
  // The returned function captures this object by pointer, so the recorder must stay alive and in
  // place for as long as a package may still ask for assets.
  ui::ResourceLoader Loader() {
    return [this](const std::string& path, const std::string& ext, ui::AssetType type, ui::DestroyMethod& destroy) {
      requests.push_back({path, ext, type});
      // The destroy method is an output parameter and is set for each request, even one that ends
      // up with no asset.
      destroy = ui::DestroyMethod::Unload;
      // Stays null for a type other than texture or sound, so such a request is recorded but
      // yields nothing.
      engine::ObjectPtr asset;
      if (type == ui::AssetType::Texture) asset = std::make_shared<engine::Texture>(path, 64, 64);
      if (type == ui::AssetType::Sound) asset = std::make_shared<engine::AudioClip>(path, 1.0f);
      return asset;
    };
  }
};

// Registers Other before Test, because Test refers to it. Without a recorder, Test gets an empty
// loader, as Other does in either case.
inline void AddTestPackages(AssetRequests* requests = nullptr) {
  ui::Package::AddPackage(kOtherPackage, "UI/Other", {});
  ui::Package::AddPackage(kTestPackage, "UI/Test", requests ? requests->Loader() : ui::ResourceLoader{});
}

// The cast yields null when the created object is not a T, so a wrong template argument shows up
// as an empty pointer.
template <class T = ui::Component>
std::shared_ptr<T> Make(const char* component, const char* package = "Test") {
  return std::dynamic_pointer_cast<T>(ui::Package::CreateObject(package, component));
}

// Records activation and deactivation of the scene object it sits on.
class ActivationLog : public engine::Behaviour {
 public:
  // The list is borrowed, not owned, and has to outlive the scene object this behaviour sits on.
  ActivationLog(std::vector<std::string>* out, std::string name) : out_(out), name_(std::move(name)) {}
  void OnActivate() override { out_->push_back(name_ + "+"); }
  void OnDeactivate() override { out_->push_back(name_ + "-"); }

 private:
  std::vector<std::string>* out_;
  std::string name_;
};

class UiTest : public testsupport::EngineTest {
 protected:
  ui::Root& root() { return ui::Root::inst(); }
  // Records activation ("name+") and deactivation ("name-") of the object's scene object in
  // `events`, which outlives the engine reset at the end of the test.
  void Watch(ui::Object& o, std::string name) {
    o.sceneObject()->AddBehaviour<ActivationLog>(&events, std::move(name));
  }
  // Each package description is refused with the loader's log line, and none is left added.
  template <size_t N>
  void ExpectRefused(const char* const (&descriptions)[N]) {
    // The log is cleared for each description, so a message left by an earlier one cannot satisfy
    // the check. The final check covers the whole package list, so call this before any valid
    // package is added.
    for (const char* text : descriptions) {
      SCOPED_TRACE(text);
      log.Clear();
      EXPECT_EQ(ui::Package::AddPackage(text, "", {}), nullptr);
      EXPECT_TRUE(log.Contains("package description unreadable"));
    }
    EXPECT_TRUE(ui::Package::packages().empty());
  }

  std::vector<std::string> events;
};

}  // namespace uitest
