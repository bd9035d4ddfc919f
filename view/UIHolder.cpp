/*
 * Hosts scene objects inside UI graphs and reuses both. Show takes a parked graph from graphDict_
 * or makes one, and Hide parks it again without its effect, so graphs and effects are recycled
 * separately. The touch graph stays outside that map: OnTouch makes it when there is none, then
 * only moves and replays it.
 */
#include "view/UIHolder.h"

#include <algorithm>

#include "core/PoolerManager.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/ui/ui.h"

engine::SceneObject* UIHolder::SetGGraph(ui::Graph* graph, engine::SceneObject* go, bool isCloneMat, bool recycle) {
  if (graph == nullptr) return nullptr;
  if (!graph->wrapper()) graph->SetWrapper(std::make_shared<ui::SceneWrapper>());
  const auto& wrapper = graph->wrapper();
  if (go != nullptr) wrapper->sceneObject()->set_name(go->name());
  engine::SceneObject* previous = wrapper->SetTarget(go, isCloneMat);
  // The same object is still hosted, so it must not reach the pool below.
  if (previous == go) return nullptr;
  // With recycle set the returned object already belongs to the pool again, so the caller must not
  // go on using it.
  if (previous != nullptr && recycle) PoolerManager::Set(previous);
  return previous;
}

std::shared_ptr<ui::Graph> UIHolder::MakeTouchGraph() {
  auto graph = std::make_shared<ui::Graph>();
  graph->SetName(kTouchEffect);
  graph->SetTouchable(false);
  ui::Root::inst().AddChild(graph);
  graph->SetSortingOrder(kSortingOrder);
  engine::SceneObject* effect = PoolerManager::Get(kTouchEffect);
  if (effect == nullptr) engine::Log::Warning("UIHolder: no touch effect " + kTouchEffect + " in the pool's assets");
  SetGGraph(graph.get(), effect, false, false);
  // SetGGraph names the host only for a non-null object; this keeps the name fixed when the pool
  // had no effect.
  graph->wrapper()->sceneObject()->set_name(kTouchEffect);
  return graph;
}

void UIHolder::Replay(ui::Graph& graph) {
  // Re-activating the effect object replays it.
  graph.SetVisible(false);
  graph.SetVisible(true);
}

void UIHolder::OnTouch(engine::Vector2 point) {
  if (!touchGraph_ || touchGraph_->disposed()) touchGraph_ = MakeTouchGraph();
  touchGraph_->SetXY(ui::Root::inst().ScreenToRoot(point));
  Replay(*touchGraph_);
}

ui::Graph* UIHolder::Show(const std::string& name, engine::Vector2 position) {
  auto& parked = graphDict_[name];
  // Parked graphs stay children of the root, so they may have been disposed there since Hide.
  std::erase_if(parked, [](const auto& g) { return g->disposed(); });
  std::shared_ptr<ui::Graph> graph;
  if (parked.empty()) {
    graph = std::make_shared<ui::Graph>();
  } else {
    graph = parked.front();
    parked.erase(parked.begin());
  }
  graph->SetName(name);
  ui::Root::inst().AddChild(graph);
  graph->SetXY(position);
  graph->SetSortingOrder(kSortingOrder);
  SetGGraph(graph.get(), PoolerManager::Get(name), false, true);
  Replay(*graph);
  return graph.get();
}

void UIHolder::Hide(ui::Graph* graph) {
  if (graph == nullptr || graph->disposed()) return;
  auto& parked = graphDict_[graph->name()];
  auto self = std::static_pointer_cast<ui::Graph>(graph->self());
  // Listed once even if hidden twice, or two later Shows would be handed the same graph.
  if (std::find(parked.begin(), parked.end(), self) == parked.end()) parked.push_back(self);
  SetGGraph(graph, nullptr, false, true);
  graph->SetVisible(false);
}

void UIHolder::Dispose() {
  if (touchGraph_) {
    // The effect goes back to its pool instead of being left in the scene.
    SetGGraph(touchGraph_.get(), nullptr, false, true);
    touchGraph_->Dispose();
    touchGraph_.reset();
  }
  for (auto& [name, graphs] : graphDict_)
    for (auto& graph : graphs) graph->Dispose();
  graphDict_.clear();
}

void UIHolder::ResetForTests() {
  touchGraph_.reset();
  graphDict_.clear();
}
