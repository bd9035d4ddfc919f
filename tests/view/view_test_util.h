#pragma once
// Fixture and packages for the view framework tests: the shipped asset index and "Common",
// plus test packages installed into a temporary resource folder that the loader indexes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Loader.h"
#include "platform/engine/resources.h"
#include "platform/engine/text.h"
#include "platform/ui/ui.h"
#include "tests/support/fixture.h"
#include "tests/support/press.h"
#include "view/UIManager.h"

namespace viewtest {

// Full-screen screens of a test "Main" package, a cell, and a "Login" screen.
inline constexpr const char* kMainPackage = R"({
  "name": "Main",
  "components": [
    {"name": "Main", "size": [1080, 2160], "children": [{"type": "text", "name": "title", "text": "主界面"}]},
    {"name": "Menu", "size": [1080, 200]},
    {"name": "Hero", "size": [1080, 2160], "children": [{"type": "text", "name": "title", "text": "英雄"}]},
    {"name": "Rank", "size": [1080, 2160]},
    {"name": "Cell", "size": [200, 200], "children": [{"type": "text", "name": "title"}]},
    {"name": "Btn", "type": "button", "size": [100, 50]}
  ]
})";

inline constexpr const char* kLoginPackage = R"({
  "name": "Login",
  "components": [{"name": "Login", "size": [1080, 2160]}, {"name": "SignIn", "size": [1080, 2160]}]
})";

// Records the framework's calls as "<component>:<call>" in `journal`.
class Probe : public UIComponent {
 public:
  static inline std::vector<std::string> journal;

  void SetView(ui::Component* component) override {
    UIComponent::SetView(component);
    Note("SetView");
  }
  void Reset() override { Note("Reset"); }
  void OnCreate() override {
    UIComponent::OnCreate();
    Note("create");
  }
  void OnActivate() override {
    UIComponent::OnActivate();
    Note("activate");
  }
  void OnDeactivate() override {
    UIComponent::OnDeactivate();
    Note("deactivate");
  }
  void Dispose() override {
    UIComponent::Dispose();
    Note("dispose");
  }
  void Close() override {
    Note("close");
    UIComponent::Close();
  }
  using UIComponent::AddComponent;

 protected:
  void Note(const std::string& what) { journal.push_back((view ? view->name() : std::string("?")) + ":" + what); }
};

class ViewTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Probe::journal.clear();
    ASSERT_TRUE(Loader::Init());
  }
  void TearDown() override {
    EngineTest::TearDown();
    Probe::journal.clear();
  }
  static std::vector<std::string>& journal() { return Probe::journal; }

  // Writes a package as "UI/<name>/<name>_fui.json" into the temporary resource folder and
  // lists it in the asset index.
  void InstallPackage(const std::string& name, const std::string& description) {
    namespace fs = std::filesystem;
    if (!installed_) {
      auto index = engine::Resources::Load<engine::TextAsset>("AssetsConfig");
      ASSERT_TRUE(index);
      index_ = nlohmann::json::parse(index->text());
      roots_ = {TempDir()};
      for (auto& r : engine::Resources::roots()) roots_.push_back(r);
      installed_ = true;
    }
    fs::path dir = fs::path(TempDir()) / "UI" / name;
    fs::create_directories(dir);
    std::ofstream(dir / (name + "_fui.json")) << description;
    index_.push_back(engine::AsciiLower("assets/resources/UI/" + name + "/" + name + "_fui.json"));
    std::ofstream(fs::path(TempDir()) / "AssetsConfig.json") << index_.dump();
    engine::Resources::SetRoots(roots_);  // files and index are read again
    ASSERT_TRUE(Loader::Init());
  }

  void InstallMainAndLogin() {
    InstallPackage("Main", kMainPackage);
    InstallPackage("Login", kLoginPackage);
  }

  static bool AssetsLoaded(const std::string& package) {
    auto p = ui::Package::GetByName(package);
    return p && p->assetsLoaded();
  }

  static ui::Root& root() { return ui::Root::inst(); }

  // The first descendant of that name, depth first (loaders' content included).
  static ui::Object* Find(ui::Component* parent, const std::string& name) {
    if (parent == nullptr) return nullptr;
    for (auto& child : parent->children()) {
      if (child->name() == name) return child.get();
      if (auto* found = Find(dynamic_cast<ui::Component*>(child.get()), name)) return found;
    }
    return nullptr;
  }

  // A tap as a player makes it: false when something covers the object or it cannot be reached.
  static bool Tap(ui::Object* object) { return testsupport::Press(object); }

 private:
  nlohmann::json index_;
  std::vector<std::string> roots_;
  bool installed_ = false;
};

}  // namespace viewtest
