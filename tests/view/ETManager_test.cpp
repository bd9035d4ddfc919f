// The entity registry: keys, lifecycle, binding of children by name, loaded objects and
// disposal.
#include "view/ETManager.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/GameModel.h"
#include "core/PoolerManager.h"
#include "core/ReflectFields.h"
#include "data/RoleModel.h"
#include "platform/async/scheduler.h"
#include "tests/support/fixture.h"
#include "view/ETComponent.h"

namespace {

using engine::SceneObject;
using Events = std::vector<std::string>;

// Behaviours for the binding by field type.
class Marker : public engine::Behaviour {};
// Stands in front of the Marker on the "body" child, so a binder that took the first behaviour
// instead of the one of the field's type would be caught.
class Other : public engine::Behaviour {};

// Records its hooks and exposes the protected state.
class Probe : public ETComponent {
 public:
  TORVESSA_REFLECT(Probe, ETComponent)
  using ETComponent::BindEntity;
  using ETComponent::entityId;
  using ETComponent::gameObject;
  using ETComponent::loadedAsset;

  // The hooks append to one list, so tests can compare the exact order of calls and not just
  // whether they happened.
  void OnCreate() override { events.push_back("create"); }
  void OnActivate() override { events.push_back("activate"); }
  void OnDeactivate() override {
    // The base part runs first here and in Dispose, so the event is recorded once the base class
    // has finished its own work.
    ETComponent::OnDeactivate();
    events.push_back("deactivate");
  }
  void Reset() override { events.push_back("reset"); }
  void Dispose() override {
    ETComponent::Dispose();
    events.push_back("dispose");
  }
  void OnPointerClick(PointerEvent& e) override { Pointer("click", e); }
  void OnPointerDown(PointerEvent& e) override { Pointer("down", e); }
  void OnPointerUp(PointerEvent& e) override { Pointer("up", e); }
  void OnPointerEnter(PointerEvent& e) override { Pointer("enter", e); }
  void OnPointerExit(PointerEvent& e) override { Pointer("exit", e); }
  void OnPointerMove(PointerEvent& e) override { Pointer("move", e); }
  void OnBeginDrag(PointerEvent& e) override { Pointer("begin", e); }
  void OnDrag(PointerEvent& e) override { Pointer("drag", e); }
  void OnEndDrag(PointerEvent& e) override { Pointer("end", e); }
  void SetAnimationEvent(const std::string& text) override { events.push_back("anim " + text); }

  // Filled by the entity binding from GameModel, not by a test; it has to be in the
  // TORVESSA_FIELDS list below to be found.
  RoleModel* role = nullptr;
  Events events;

 private:
  // Writes the hook's name and the pointer id, such as "drag 7", so a test sees both which hook
  // ran and which event it was given.
  void Pointer(const std::string& what, const PointerEvent& e) {
    events.push_back(what + " " + std::to_string(e.pointerId));
  }
};
TORVESSA_FIELDS(Probe, role)

class Walker : public ETComponent {
 public:
  // Has no hooks of its own; it serves as a second class, to show that the same id under another
  // class is another entity.
  TORVESSA_REFLECT(Walker, ETComponent)
};
TORVESSA_FIELDS(Walker)

}  // namespace

// Two classes with one short name: their keys meet.
namespace first {
class Twin : public ETComponent {
 public:
  TORVESSA_REFLECT(Twin, ETComponent)
};
TORVESSA_FIELDS(first::Twin)
}  // namespace first
namespace second {
class Twin : public ETComponent {
 public:
  TORVESSA_REFLECT(Twin, ETComponent)
};
TORVESSA_FIELDS(second::Twin)
}  // namespace second

namespace {

// A plain target with a base, for the binding by name.
class PanelBase : public reflect::Reflected {
 public:
  TORVESSA_REFLECT(PanelBase, void)
  SceneObject* inherited() const { return hidden; }

 private:
  // Private and declared in the base, so it is bound only if the binder walks up to base classes
  // and passes over access rights.
  SceneObject* hidden = nullptr;
};
TORVESSA_FIELDS(PanelBase, TORVESSA_PRIVATE(hidden))

class Panel : public PanelBase {
 public:
  TORVESSA_REFLECT(Panel, PanelBase)
  SceneObject* icon = nullptr;
  // A field of a behaviour type takes that behaviour from the child, whereas a SceneObject field
  // takes the child itself.
  Marker* body = nullptr;
  Marker* label = nullptr;
  engine::Behaviour* anyBehaviour = nullptr;
  // Neither a scene object nor a behaviour, so the child named "count" must leave the 5 in place.
  int count = 5;
  std::vector<SceneObject*> slots;
  std::array<Marker*, 3> cells{};
  // Two places for the three children the fixture creates: the first two are stored and the third
  // is reported in the log.
  SceneObject* pair[2] = {};
  // The starting element shows that a list of an unsuitable element type is left as it was, not
  // emptied.
  std::vector<int> numbers{1};
  std::map<std::string, SceneObject*> named;
  std::unordered_map<std::string, Marker*> markers;
  // Child names are text, so a map with int keys is refused even though the child is called "1".
  std::map<int, SceneObject*> byId;
  // A single pointer, matched with a child tagged "Array"; it stays null rather than taking the
  // tagged child itself.
  SceneObject* notAList = nullptr;
};
TORVESSA_FIELDS(Panel, icon, body, label, anyBehaviour, count, slots, cells, pair, numbers, named, markers, byId,
                notAList)

class EntityTest : public testsupport::EngineTest {
 protected:
  // Gives the first root with this name, or null, which lets tests check that an object is gone
  // without keeping a pointer to it.
  static SceneObject* RootNamed(const std::string& name) {
    for (SceneObject* r : SceneObject::Roots())
      if (r->name() == name) return r;
    return nullptr;
  }

  // Create makes a root, so the object is moved below its parent afterwards. The tag tells the
  // binder how to read the object: "Array" and "Dictionary" mean that its children fill a
  // container field.
  static SceneObject* Child(SceneObject* parent, const std::string& name, const std::string& tag = "Untagged") {
    SceneObject* child = SceneObject::Create(name);
    child->SetParent(parent);
    child->tag = tag;
    return child;
  }
};

TEST_F(EntityTest, InitMakesOnePersistentFirstRoot) {
  // Made before Init so that the manager's place at the front cannot come from creation order. The
  // second Init must add nothing, which leaves two roots.
  SceneObject::Create("earlier");
  ETManager::Init();
  ETManager::Init();
  auto roots = SceneObject::Roots();
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots.front()->name(), "ETManager");
  EXPECT_TRUE(roots.front()->persistent());
  EXPECT_EQ(ETManager::GetActiveScene(), roots);
}

TEST_F(EntityTest, KeysAreTheShortClassNameAndTheId) {
  ETManager::Init();
  SceneObject* outside = SceneObject::Create("outside");
  // A bound entity has no id chosen by the caller; the text of the scene object's instance id
  // takes its place in the key.
  const std::string instance = std::to_string(outside->GetInstanceID());

  auto plain = ETManager::ShowEntity<Probe>();
  auto seven = ETManager::ShowEntity<Probe>("7");
  auto walker = ETManager::ShowEntity<Walker>("7");
  auto bound = ETManager::BindEntity<Probe>(outside, false);
  ASSERT_TRUE(plain && seven && walker && bound);

  struct Case {
    ETComponent* entity;
    std::string key;
    std::string id;
  };
  for (const Case& c : {Case{plain.get(), "Probe", ""}, Case{seven.get(), "Probe:7", "7"},
                        Case{walker.get(), "Walker:7", "7"}, Case{bound.get(), "Probe:" + instance, instance}}) {
    SCOPED_TRACE(c.key);
    SceneObject* object = c.entity->sceneObject();
    ASSERT_TRUE(object);
    // The bound entity is left out because its object existed before it, and so keeps the name
    // "outside" and its place in the scene.
    if (c.entity != bound.get()) {
      EXPECT_EQ(object->name(), c.key);
      EXPECT_EQ(object->parent(), RootNamed("ETManager"));
    }
  }
  EXPECT_EQ(plain->entityId, "");
  EXPECT_EQ(seven->entityId, "7");
  EXPECT_EQ(bound->entityId, instance);
  EXPECT_EQ(bound->sceneObject(), outside);
  EXPECT_EQ(bound->gameObject, outside);
  // The namespace is dropped, and an empty id adds no colon. This is why first::Twin and
  // second::Twin share keys in the next test.
  EXPECT_EQ((ETManager::KeyOf<first::Twin>("")), "Twin");

  EXPECT_EQ(ETManager::GetEntity<Probe>(), plain);
  EXPECT_EQ(ETManager::GetEntity<Probe>("7"), seven);
  EXPECT_EQ(ETManager::GetEntity<Walker>("7"), walker);
  EXPECT_EQ(ETManager::GetEntity<Probe>(instance), bound);
  EXPECT_EQ(ETManager::GetEntity<Probe>("8"), nullptr);
  EXPECT_EQ(ETManager::ShowEntity<Probe>("7"), seven);  // reused
}

TEST_F(EntityTest, AKeyOfAnotherClassGivesNothingAndALogLine) {
  ETManager::Init();
  auto made = ETManager::ShowEntity<first::Twin>("1");
  ASSERT_TRUE(made);
  // The key "Twin:1" is held by first::Twin, so show, get and hide for second::Twin each write one
  // log line and change nothing, which makes the count of 3 below.
  EXPECT_EQ(ETManager::ShowEntity<second::Twin>("1"), nullptr);
  EXPECT_EQ(ETManager::GetEntity<second::Twin>("1"), nullptr);
  ETManager::HideEntity<second::Twin>("1");
  EXPECT_EQ(log.Count("the entity \"Twin:1\" is not a Twin"), 3u);
  EXPECT_EQ(ETManager::GetEntity<first::Twin>("1"), made);
  EXPECT_TRUE(made->sceneObject()->activeSelf());
}

TEST_F(EntityTest, AnInactiveEntityIsCreatedOnItsFirstShow) {
  ETManager::Init();
  // Shown with false, the entity exists and has been reset, but its create hook waits until the
  // object first becomes active.
  auto entity = ETManager::ShowEntity<Probe>("a", false);
  ASSERT_TRUE(entity);
  EXPECT_FALSE(entity->sceneObject()->activeSelf());
  EXPECT_EQ(entity->events, (Events{"reset"}));

  // Show on the entity itself does not call Reset, unlike ShowEntity; it only activates, which
  // triggers the delayed create.
  entity->Show();
  EXPECT_TRUE(entity->sceneObject()->activeInHierarchy());
  EXPECT_EQ(entity->events, (Events{"reset", "create", "activate"}));

  entity->events.clear();
  ETManager::ShowEntity<Probe>("a");  // already shown: Reset only
  ETManager::HideEntity<Probe>("a");
  ETManager::HideEntity<Probe>("a");  // already hidden: nothing
  EXPECT_FALSE(entity->sceneObject()->activeSelf());
  ETManager::ShowEntity<Probe>("a");
  // Traced call by call: the show while visible gives reset, the first hide gives deactivate and
  // dispose, the second hide gives nothing, and the last show gives reset and activate. Create
  // does not run again.
  EXPECT_EQ(entity->events, (Events{"reset", "deactivate", "dispose", "reset", "activate"}));
  ETManager::HideEntity<Probe>("missing");  // nothing to hide
}

TEST_F(EntityTest, BindEntityAttachesAtOnceAndReusesTheEntry) {
  SceneObject* active = SceneObject::Create("active");
  SceneObject* quiet = SceneObject::Create("quiet");

  auto entity = ETManager::BindEntity<Probe>(active, true);
  ASSERT_TRUE(entity);
  EXPECT_EQ(entity->events, (Events{"reset", "create", "activate"}));
  // Binding an object that already has an entry returns the same entity and adds just one more
  // reset.
  EXPECT_EQ(ETManager::BindEntity<Probe>(active, true), entity);
  EXPECT_EQ(entity->events, (Events{"reset", "create", "activate", "reset"}));

  // Without attaching, no adapter is put on the object, so switching it off and on does not reach
  // the entity's hooks.
  auto unattached = ETManager::BindEntity<Probe>(quiet, false);
  quiet->SetActive(false);
  quiet->SetActive(true);
  EXPECT_EQ(unattached->events, (Events{"reset"}));
  EXPECT_EQ(quiet->GetBehaviour<BaseMonoAdapter>(), nullptr);

  EXPECT_EQ(ETManager::BindEntity<Probe>(nullptr, true), nullptr);
  EXPECT_TRUE(log.Contains("ETManager.BindEntity: the scene object does not exist"));
}

TEST_F(EntityTest, AnEntityBoundByAnotherIsDisposedWithIt) {
  ETManager::Init();
  auto owner = ETManager::ShowEntity<Probe>("owner");
  SceneObject* part = Child(owner->sceneObject(), "part");
  // The child is bound through its owner, which ties their lifetimes. It was not attached to its
  // object, so hiding the owner gives it dispose but no deactivate.
  auto child = owner->BindEntity<Probe>(part, false);
  ASSERT_TRUE(child);
  owner->Hide();
  EXPECT_EQ(child->events, (Events{"reset", "dispose"}));
}

TEST_F(EntityTest, ModelFieldsAreFilledWhenBound) {
  // The models have to exist before the entity is bound, because that is when the field is filled.
  GameModel::Init();
  auto entity = ETManager::BindEntity<Probe>(SceneObject::Create("x"), false);
  ASSERT_TRUE(entity->role);
  EXPECT_EQ(entity->role, GameModel::Get<RoleModel>());
}

TEST_F(EntityTest, PointerDragAndAnimationEventsReachTheHooks) {
  SceneObject* object = SceneObject::Create("touchable");
  auto entity = ETManager::BindEntity<Probe>(object, true);
  entity->events.clear();
  entity->AddClickEvents(object);
  entity->AddDragEvents(object);
  entity->AddAnimationEvent(object);

  auto* click = object->GetBehaviour<OnClickAdapter>();
  auto* drag = object->GetBehaviour<OnDragAdapter>();
  ASSERT_TRUE(click && drag && object->GetBehaviour<AnimationEventMonoAdpater>());
  using Relay = void (*)(OnClickAdapter&, OnDragAdapter&, PointerEvent&);
  // The lambdas capture nothing, so they convert to plain function pointers. Each takes both
  // adapters, which lets click and drag events share one table.
  const std::vector<std::pair<Relay, std::string>> relays = {
      {[](OnClickAdapter& c, OnDragAdapter&, PointerEvent& e) { c.PointerClick(e); }, "click"},
      {[](OnClickAdapter& c, OnDragAdapter&, PointerEvent& e) { c.PointerDown(e); }, "down"},
      {[](OnClickAdapter& c, OnDragAdapter&, PointerEvent& e) { c.PointerUp(e); }, "up"},
      {[](OnClickAdapter& c, OnDragAdapter&, PointerEvent& e) { c.PointerEnter(e); }, "enter"},
      {[](OnClickAdapter& c, OnDragAdapter&, PointerEvent& e) { c.PointerExit(e); }, "exit"},
      {[](OnClickAdapter& c, OnDragAdapter&, PointerEvent& e) { c.PointerMove(e); }, "move"},
      {[](OnClickAdapter&, OnDragAdapter& d, PointerEvent& e) { d.BeginDrag(e); }, "begin"},
      {[](OnClickAdapter&, OnDragAdapter& d, PointerEvent& e) { d.Drag(e); }, "drag"},
      {[](OnClickAdapter&, OnDragAdapter& d, PointerEvent& e) { d.EndDrag(e); }, "end"},
  };
  Events expected;
  for (size_t i = 0; i < relays.size(); ++i) {
    PointerEvent e;
    // The row index serves as pointer id, so the expected list runs from "click 0" to "end 8"; a
    // swapped hook or a wrong event would show up.
    e.pointerId = static_cast<int>(i);
    relays[i].first(*click, *drag, e);
    expected.push_back(relays[i].second + " " + std::to_string(i));
  }
  // The animation adapter is reached by message name, and the text passed along becomes the hook's
  // argument.
  EXPECT_TRUE(object->SendMessage("CallBack", "hit"));
  expected.push_back("anim hit");
  EXPECT_EQ(entity->events, expected);

  // Once the entity is gone the adapters relay nothing.
  ETManager::Dispose();
  // The registry has let go of the entity, so this drops the last reference. The scene object and
  // its adapters live on, and the click pointer can still be used.
  entity.reset();
  PointerEvent e;
  click->PointerClick(e);
  object->SendMessage("CallBack", "late");

  // The same object can be bound again after the registry was disposed.
  entity = ETManager::BindEntity<Probe>(object, false);
  entity->AddClickEvents(nullptr);
  EXPECT_TRUE(log.Contains("ETComponent.AddClickEvents: the scene object does not exist"));
}

// Builds one tree in which nearly every child matches a Panel field and stands for one rule of the
// binder. The expected pointers are kept in members as the children are made.
class BindTest : public EntityTest {
 protected:
  void SetUp() override {
    EntityTest::SetUp();
    top = SceneObject::Create("top");
    icon = Child(top, "icon");
    SceneObject* body = Child(top, "body");
    // Added before the Marker on purpose, so that the wanted behaviour is not the first one on the
    // object.
    body->AddBehaviour<Other>();
    bodyMarker = body->AddBehaviour<Marker>();
    Child(top, "label");  // no Marker: the field keeps its value
    // The field has the base type engine::Behaviour, so a behaviour of a derived class such as
    // Other is enough.
    Child(top, "anyBehaviour")->AddBehaviour<Other>();
    Child(top, "hidden");
    Child(top, "count");
    // Panel has no field of this name.
    Child(top, "stray");
    SceneObject* slots = Child(top, "slots", "Array");
    for (const char* name : {"s0", "s1", "s2"}) slotObjects.push_back(Child(slots, name));
    SceneObject* cells = Child(top, "cells", "Array");
    for (int i = 0; i < 3; ++i) {
      SceneObject* cell = Child(cells, "c" + std::to_string(i));
      // The middle cell has no Marker. Its place is kept as null, so the expected array is Marker,
      // null, Marker and the later elements do not move up.
      cellMarkers.push_back(i == 1 ? nullptr : cell->AddBehaviour<Marker>());
    }
    SceneObject* pair = Child(top, "pair", "Array");
    for (const char* name : {"p0", "p1", "p2"}) pairObjects.push_back(Child(pair, name));
    Child(Child(top, "numbers", "Array"), "n0");
    SceneObject* named = Child(top, "named", "Dictionary");
    firstA = Child(named, "a");
    b = Child(named, "b");
    // A second "a" and, after it, a child without a name: both must be left out of the map, each
    // with its own log line, while the first "a" stays.
    Child(named, "a");
    Child(named, "");
    SceneObject* markers = Child(top, "markers", "Dictionary");
    markerX = Child(markers, "x")->AddBehaviour<Marker>();
    // Has no Marker, yet its name still becomes a key, with a null value.
    Child(markers, "y");
    Child(Child(top, "byId", "Dictionary"), "1");
    Child(Child(top, "notAList", "Array"), "z");
  }

  SceneObject* top = nullptr;
  SceneObject* icon = nullptr;
  SceneObject* firstA = nullptr;
  SceneObject* b = nullptr;
  Marker* bodyMarker = nullptr;
  Marker* markerX = nullptr;
  std::vector<SceneObject*> slotObjects, pairObjects;
  std::vector<Marker*> cellMarkers;
};

TEST_F(BindTest, ChildrenFillTheFieldsOfTheirNames) {
  Panel panel;
  // A value other than null shows that a child lacking the wanted behaviour leaves the field as it
  // was, instead of clearing it.
  Marker sentinel;
  panel.label = &sentinel;
  ETManager::AutoBindSceneObject(&panel, top);

  EXPECT_EQ(panel.icon, icon);
  EXPECT_EQ(panel.body, bodyMarker);  // the behaviour of the field's type, not the first one
  EXPECT_EQ(panel.label, &sentinel);
  EXPECT_NE(panel.anyBehaviour, nullptr);
  EXPECT_EQ(panel.inherited(), top->FindChild("hidden"));  // a private field of the base
  EXPECT_EQ(panel.count, 5);
  EXPECT_TRUE(log.Contains("Panel.count cannot hold a scene object or behaviour; not bound"));

  EXPECT_EQ(panel.slots, slotObjects);
  EXPECT_EQ(std::vector<Marker*>(panel.cells.begin(), panel.cells.end()), cellMarkers);
  EXPECT_EQ(panel.pair[0], pairObjects[0]);
  EXPECT_EQ(panel.pair[1], pairObjects[1]);
  EXPECT_TRUE(log.Contains("Panel.pair holds 2 of 3 children; the rest are not bound"));
  EXPECT_EQ(panel.numbers, std::vector<int>{1});
  EXPECT_EQ(panel.notAList, nullptr);
  // The two refusals are numbers, whose elements are int, and notAList, which is no container.
  EXPECT_EQ(log.Count("is not a list or array of scene objects or behaviours"), 2u);

  EXPECT_EQ(panel.named, (std::map<std::string, SceneObject*>{{"a", firstA}, {"b", b}}));
  EXPECT_EQ(log.Count("名称重复，无法载入字典"), 1u);
  EXPECT_EQ(log.Count("未命名,无法载入字典"), 1u);
  EXPECT_EQ(panel.markers, (std::unordered_map<std::string, Marker*>{{"x", markerX}, {"y", nullptr}}));
  EXPECT_TRUE(panel.byId.empty());
  EXPECT_TRUE(log.Contains("Panel.byId is not a map from text to scene objects or behaviours"));
}

TEST_F(BindTest, ContainersAreReplacedOnEveryBinding) {
  Panel panel;
  ETManager::AutoBindSceneObject(&panel, top);
  // Taking s0 out leaves two children. The list must then hold exactly two, so old elements are
  // neither kept nor added to.
  top->FindChild("slots")->GetChild(0)->SetParent(nullptr);
  // With the first "a" renamed to "c", the second "a" is no longer a duplicate and gets its own
  // entry.
  top->FindChild("named")->GetChild(0)->set_name("c");
  ETManager::AutoBindSceneObject(&panel, top);
  EXPECT_EQ(panel.slots, (std::vector<SceneObject*>{slotObjects[1], slotObjects[2]}));
  EXPECT_EQ(panel.named.size(), 3u);  // c, b and now the second a
  EXPECT_EQ(panel.named.count("c"), 1u);
}

TEST_F(BindTest, RootPathStartsBelowTheObject) {
  // Builds top/panel/inner/icon next to the top/icon that the fixture made, so the value of
  // panel.icon tells from which level the binding started.
  SceneObject* inner = Child(Child(top, "panel"), "inner");
  SceneObject* deepIcon = Child(inner, "icon");
  Panel panel;
  ETManager::AutoBindSceneObject(&panel, top, "panel/inner");
  EXPECT_EQ(panel.icon, deepIcon);
  // The "slots" child belongs to top and not to inner, so it is out of reach from this starting
  // point.
  EXPECT_TRUE(panel.slots.empty());

  // A path that leads nowhere, a null object and a null target each leave the earlier binding as
  // it was.
  ETManager::AutoBindSceneObject(&panel, top, "panel/none");
  EXPECT_TRUE(log.Contains("top has no \"panel/none\""));
  ETManager::AutoBindSceneObject(&panel, nullptr);
  ETManager::AutoBindSceneObject(static_cast<Panel*>(nullptr), top);
  EXPECT_EQ(panel.icon, deepIcon);
}

class LoadTest : public EntityTest {
 protected:
  void SetUp() override {
    EntityTest::SetUp();
    ETManager::Init();
    // The loader is a coroutine that is suspended before it uses name, so the strings are taken by
    // value and live in its frame; a reference could dangle by then.
    PoolerManager::OnLoadAsync([this](std::string name, std::string) -> async::Task<engine::ObjectPtr> {
      // Keeps a load from finishing within the call that starts it. Tests rely on this to act in
      // the middle of a load, and to tell a fresh load from a pooled object.
      co_await async::NextFrame();
      if (name == "missing") co_return nullptr;
      // One template is made per name and then reused; the map holds it for the length of the
      // test.
      auto& t = templates[name];
      if (!t) t = std::make_shared<SceneObject>(name + "-template");
      co_return t;
    });
  }

  // Runs a load to its end.
  void Load(const std::shared_ptr<Probe>& entity, std::vector<std::string> names, bool autoRelease) {
    auto task = entity->LoadAssetsAsync(std::move(names), autoRelease);
    // Gives the loads several frames to finish. If they do not, the assertion leaves only this
    // helper, and the test that called it goes on.
    Frames(5);
    ASSERT_TRUE(task.done());
  }

  std::map<std::string, std::shared_ptr<SceneObject>> templates;
};

TEST_F(LoadTest, TheEntityOwnsWhatItKeeps) {
  auto entity = ETManager::ShowEntity<Probe>("loader");
  Load(entity, {"fx", "missing", "spark"}, false);
  // The name that gave nothing is skipped without leaving a gap, and the others keep the order in
  // which they were asked for.
  ASSERT_EQ(entity->loadedAsset.size(), 2u);
  EXPECT_EQ(entity->loadedAsset[0]->name(), "fx");
  EXPECT_EQ(entity->loadedAsset[1]->name(), "spark");
  EXPECT_TRUE(log.Contains("nothing loaded for \"missing\""));
  // Copies the shared pointers, so the old objects can still be asked whether they are alive after
  // the entity has dropped them.
  auto first = entity->loadedAsset;
  Load(entity, {"fx"}, false);  // a second load replaces the list and ends what it held
  ASSERT_EQ(entity->loadedAsset.size(), 1u);
  EXPECT_NE(entity->loadedAsset[0], first[0]);
  for (const auto& object : first) EXPECT_FALSE(object->alive());
  Load(entity, {}, true);
  EXPECT_TRUE(entity->loadedAsset.empty()) << "an auto-released load leaves the entity owning nothing";
  Load(entity, {"spark", "fx"}, false);
  ASSERT_EQ(entity->loadedAsset.size(), 2u);

  auto kept = entity->loadedAsset;
  entity->Hide();
  EXPECT_TRUE(entity->loadedAsset.empty());
  for (const auto& object : kept) EXPECT_FALSE(object->alive());
  PoolerManager::Clear("fx", true);  // the pool's registry does not destroy them twice
  Frames(1);
}

TEST_F(LoadTest, WithAutoReleaseThePoolOwns) {
  auto entity = ETManager::ShowEntity<Probe>("loader");
  Load(entity, {"fx", "spark"}, true);
  EXPECT_TRUE(entity->loadedAsset.empty());
  entity->Hide();

  auto again = PoolerManager::GetAsync("fx");
  // The loader waits a frame, so a request that is done at once was served from the pool. This
  // proves that Hide did not destroy what the pool owns.
  ASSERT_TRUE(again.done());  // idle in the pool, still alive
  ASSERT_TRUE(again.result());
  EXPECT_TRUE(again.result()->alive());
  EXPECT_EQ(again.result()->name(), "fx");
}

TEST_F(LoadTest, ALoadOutlivesTheRegistry) {
  auto entity = ETManager::ShowEntity<Probe>("loader");
  auto task = entity->LoadAssetsAsync({"fx", "spark"}, false);
  // The load is still waiting for its first frame here. Registry and test both give up the entity,
  // and the running load must still be able to finish.
  ETManager::Dispose();
  entity.reset();
  Frames(5);
  EXPECT_TRUE(task.done());
  // The entity went when the load ended, and what it owned went with it.
  EXPECT_EQ(RootNamed("fx"), nullptr);
  EXPECT_EQ(RootNamed("spark"), nullptr);
}

TEST_F(EntityTest, DisposeLeavesNothingDangling) {
  ETManager::Init();
  auto shown = ETManager::ShowEntity<Probe>("shown");
  // Only a weak pointer is kept, so the entity lives solely through the registry and its expiry
  // shows that the registry released it.
  std::weak_ptr<Probe> hidden = ETManager::ShowEntity<Probe>("hidden", false);
  SceneObject* outside = SceneObject::Create("outside");
  auto bound = ETManager::BindEntity<Walker>(outside, true);
  SceneObject* owned = SceneObject::Create("owned");
  // Placed in the list by hand, without the pool, so the check that it dies covers the entity's
  // own cleanup.
  shown->loadedAsset.push_back(owned->shared());
  shown->events.clear();

  ETManager::Dispose();
  EXPECT_EQ(RootNamed("ETManager"), nullptr);
  // Dispose comes before deactivate here, the reverse of the order when an entity is hidden.
  EXPECT_EQ(shown->events, (Events{"dispose", "deactivate"}));
  EXPECT_FALSE(owned->alive());
  EXPECT_TRUE(hidden.expired());  // the registry held it alone
  EXPECT_EQ(ETManager::GetEntity<Probe>("shown"), nullptr);
  EXPECT_EQ(ETManager::GetEntity<Walker>(std::to_string(outside->GetInstanceID())), nullptr);
  // The registry did not create this object, it was only bound to it, so disposing the registry
  // leaves it in the scene.
  EXPECT_TRUE(outside->alive());
  EXPECT_EQ(bound->sceneObject(), outside);
  Frames(1);  // destroyed objects are released

  // A held entity sees no scene object and does nothing with it.
  EXPECT_EQ(shown->sceneObject(), nullptr);
  shown->Show();
  shown->Hide();
  shown->Destroy();

  // The old key went with the registry, so a new entity is made although the test still holds the
  // old one. Init is not called again before this.
  auto fresh = ETManager::ShowEntity<Probe>("shown");
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, shown);
  EXPECT_EQ(fresh->sceneObject()->parent(), RootNamed("ETManager"));
}

TEST_F(EntityTest, AnEntryWhoseObjectWasDestroyedIsReplaced) {
  ETManager::Init();
  auto entity = ETManager::ShowEntity<Probe>("x");
  // Destroys the object through the entity, not through the registry, so the registry's entry now
  // points to an entity without a scene object.
  entity->Destroy();
  Frames(1);
  EXPECT_EQ(ETManager::GetEntity<Probe>("x"), nullptr);
  auto fresh = ETManager::ShowEntity<Probe>("x");
  ASSERT_TRUE(fresh && fresh->sceneObject());
  EXPECT_NE(fresh, entity);
  // The replacement goes through the whole first-time sequence, as for a key that was not used
  // before.
  EXPECT_EQ(fresh->events, (Events{"reset", "create", "activate"}));
}

TEST_F(EntityTest, DestroyRefusesTemplatesUnlessAllowed) {
  auto entity = ETManager::BindEntity<Probe>(SceneObject::Create("self"), false);
  // Made directly instead of with SceneObject::Create, which keeps it outside the scene and makes
  // it a template.
  auto asset = std::make_shared<SceneObject>("template");
  Child(asset.get(), "part");
  // A part of a template counts as a template too, so both this call and the next are refused and
  // logged.
  entity->Destroy(asset->GetChild(0));
  entity->DestroyImmediate(asset.get());
  EXPECT_TRUE(asset->alive() && asset->GetChild(0)->alive());
  EXPECT_EQ(log.Count("is a template outside the scene; not destroyed"), 2u);
  // The second argument lifts the refusal, so the template is really destroyed.
  entity->DestroyImmediate(asset.get(), true);
  EXPECT_FALSE(asset->alive());

  SceneObject* inScene = Child(entity->sceneObject(), "part");
  entity->Destroy(inScene);
  EXPECT_FALSE(inScene->alive());
  // Kept beforehand, because the entity reports null for its scene object once that is destroyed.
  // The pointer can still be read below since no frame has run to release the object.
  SceneObject* self = entity->sceneObject();
  entity->Destroy();
  EXPECT_FALSE(self->alive());
  EXPECT_EQ(entity->sceneObject(), nullptr);
}

}  // namespace
