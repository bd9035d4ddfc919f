#pragma once
// Scene objects and the behaviours attached to them, with the engine's callback rules:
// creation at the first activation in the hierarchy, activation and deactivation on every
// change of active-in-hierarchy, first frame before the first per-frame call, deactivation
// before teardown. Destruction is immediate for the game; memory is released at the end of
// the frame so that dispatch snapshots never dangle.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/slot_list.h"

namespace engine {

class SceneObject;
class Engine;

enum Hook : uint32_t {
  kHookFrame = 1u << 0,
  kHookLateFrame = 1u << 1,
  kHookPhysics = 1u << 2,
};

class Behaviour {
 public:
  Behaviour() = default;
  virtual ~Behaviour();
  Behaviour(const Behaviour&) = delete;
  Behaviour& operator=(const Behaviour&) = delete;

  SceneObject* sceneObject() const { return owner_; }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const { return active_; }
  bool destroyed() const { return destroyed_; }

  // Engine callbacks; a class overrides those it needs.
  virtual void OnCreate() {}
  virtual void OnActivate() {}
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnLateFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnDeactivate() {}
  virtual void OnTeardown() {}
  // A message delivered by name to the scene object; true when handled.
  virtual bool OnMessage(std::string_view method, const std::string& argument);
  // Copy for cloning a scene object; behaviours that return nothing are not cloned.
  virtual std::unique_ptr<Behaviour> Clone() const { return nullptr; }

  // Which per-frame hooks T overrides, found from T's own declarations.
  template <class T>
  static constexpr uint32_t HooksOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Behaviour::*)()>) m |= kHookFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), void (Behaviour::*)()>) m |= kHookLateFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Behaviour::*)()>) m |= kHookPhysics;
    return m;
  }
  uint32_t hooks() const { return hooks_; }

 private:
  friend class SceneObject;
  friend class Engine;
  friend struct BehaviourAccess;

  SceneObject* owner_ = nullptr;
  uint32_t hooks_ = 0;
  bool enabled_ = true;
  bool created_ = false;   // OnCreate has run
  bool active_ = false;    // OnActivate delivered and not yet deactivated
  bool started_ = false;   // OnFirstFrame has run
  bool startQueued_ = false;
  bool destroyed_ = false;
  int listIndex_[3] = {-1, -1, -1};  // slots in the engine's per-frame lists
};

class SceneObject : public Object {
  struct SiblingSlot {
    static size_t& Of(const SceneObject& o) { return o.siblingSlot_; }
  };

 public:
  using Ptr = std::shared_ptr<SceneObject>;
  // Children in order; the top-level objects are such a list too.
  using SiblingList = SlotList<SceneObject, SiblingSlot>;

  // Creates a top-level scene object, active unless said otherwise.
  static SceneObject* Create(std::string name = "New Object", bool active = true);
  // Finds an active object by name anywhere in the scene, or nullptr.
  static SceneObject* Find(std::string_view name);
  // Clones an object with its children and clonable behaviours as a new top-level object.
  static SceneObject* Instantiate(const SceneObject& original);
  static std::vector<SceneObject*> Roots();

  ~SceneObject() override;

  Ptr shared() { return std::static_pointer_cast<SceneObject>(shared_from_this()); }
  std::weak_ptr<SceneObject> weak() { return shared(); }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  SceneObject* parent() const { return parent_; }
  // Re-parents the object (nullptr: top level). keepWorld keeps the world position.
  void SetParent(SceneObject* parent, bool keepWorld = true);
  const std::vector<Ptr>& children() const { return children_.items(); }
  size_t childCount() const { return children_.size(); }
  SceneObject* GetChild(size_t index) const;
  SceneObject* FindChild(std::string_view name) const;
  // Descendant by a slash-separated path of names.
  SceneObject* FindPath(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetAsFirstSibling();
  void SetAsLastSibling();
  // A holder whose children's order means nothing (a parking place for pooled objects): a
  // child that leaves it is replaced by the last one, so leaving costs the same however
  // many children wait there.
  void SetUnorderedChildren(bool unordered) { unorderedChildren_ = unordered; }

  bool persistent() const { return persistent_; }
  // Keeps a top-level object across scene loads.
  void DontDestroyOnLoad();

  // Destroys the object and its children: deactivation, then teardown; liveness ends now.
  void Destroy();

  template <class T, class... Args>
  T* AddBehaviour(Args&&... args) {
    static_assert(std::is_base_of_v<Behaviour, T>);
    auto b = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = b.get();
    Attach(std::move(b), Behaviour::HooksOf<T>());
    return raw;
  }
  template <class T>
  T* GetBehaviour() const {
    for (auto& b : behaviours_)
      if (!b->destroyed_)
        if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetBehaviours() const {
    std::vector<T*> out;
    for (auto& b : behaviours_)
      if (!b->destroyed_)
        if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetBehaviourInChildren() const {
    if (auto* t = GetBehaviour<T>()) return t;
    for (auto& c : children())
      if (auto* t = c->GetBehaviourInChildren<T>()) return t;
    return nullptr;
  }
  size_t behaviourCount() const;
  // Removes and tears down one behaviour.
  void DestroyBehaviour(Behaviour* behaviour);
  // Delivers a message to every behaviour; true when one handled it.
  bool SendMessage(std::string_view method, const std::string& argument);

  // The engine tag of the object.
  std::string tag = "Untagged";

  // Placement (no rotation or scale is applied to world positions).
  Vector3 localPosition;
  Vector3 localEulerAngles;
  Vector3 localScale{1, 1, 1};
  Vector3 position() const;
  void SetPosition(Vector3 world);

  explicit SceneObject(std::string name);  // use Create

 private:
  friend class Engine;
  friend class Behaviour;
  friend struct TemplateBuilder;
  void Attach(std::unique_ptr<Behaviour> b, uint32_t hooks);
  void Propagate(bool active);
  void DestroyTree();
  // The behaviours as they are now, for a walk whose callbacks may add or remove some.
  std::vector<Behaviour*> BehaviourSnapshot() const;
  void ActivateBehaviour(Behaviour& b);
  void DeactivateBehaviour(Behaviour& b);
  SiblingList& Siblings();
  // Takes the object out of its sibling list, O(1).
  void LeaveSiblings();
  void JoinSiblings();

  SceneObject* parent_ = nullptr;
  mutable size_t siblingSlot_ = 0;  // the object's place among its siblings, checked before use
  bool unorderedChildren_ = false;
  SiblingList children_;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool persistent_ = false;
};

}  // namespace engine
