#pragma once
// Engine scene objects shown inside the UI: hosting an object in a UI graph, pooled effects
// shown at a point, and the touch effect "屏幕点击特效", one graph and one pooled effect for
// the whole process, moved to every touch and replayed there.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace engine {
class SceneObject;
}
namespace ui {
class Graph;
}

class UIHolder {
 public:
  static inline const std::string kTouchEffect = "屏幕点击特效";
  static constexpr int kSortingOrder = 101;

  // The view manager's touch callback: a touch at a screen point.
  static void OnTouch(engine::Vector2 point);
  // Hosts the object in the graph (nullptr: none) and returns the object it hosted before,
  // given back to its pool when recycle is set; nothing when there was none, it was the same
  // object or there is no graph.
  static engine::SceneObject* SetGGraph(ui::Graph* graph, engine::SceneObject* go, bool isCloneMat, bool recycle);
  // A pooled effect shown at a point of the root, in a parked graph of that name or a new one.
  static ui::Graph* Show(const std::string& name, engine::Vector2 position);
  // Parks the graph under its name and gives its effect back to the pool.
  static void Hide(ui::Graph* graph);
  static void Dispose();

  static ui::Graph* touchGraph() { return touchGraph_.get(); }
  static const std::map<std::string, std::vector<std::shared_ptr<ui::Graph>>>& graphDict() { return graphDict_; }

  static void ResetForTests();

 private:
  static std::shared_ptr<ui::Graph> MakeTouchGraph();
  static void Replay(ui::Graph& graph);

  static inline std::shared_ptr<ui::Graph> touchGraph_;
  static inline std::map<std::string, std::vector<std::shared_ptr<ui::Graph>>> graphDict_;
};
