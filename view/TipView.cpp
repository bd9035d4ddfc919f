/*
 * Shows short messages on pooled labels that end themselves. ShowView takes a label and adds it to
 * tips, activation starts its transition, and the transition's end calls Finish, which removes it
 * from tips and returns it to the pool. Clear forces the same ending early. ShowView does not
 * stack the labels; that is left to ChangePositions.
 */
#include "view/TipView.h"

#include <algorithm>
#include <cmath>

#include "core/ReflectFields.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(TipView, show, title)

void TipView::ShowView(const std::string& message) {
  if (message.empty()) return;
  auto* tip = UIManager::GetGComponentAndBindComponent<ui::Component, TipView>(&ui::Root::inst(), "Common",
                                                                                 "标签-弹出提示", "", true);
  if (tip == nullptr) return;
  if (tip->show == nullptr) {
    engine::Log::Error("TipView: the tip label has no transition show");
    // A label without the transition would not reach Finish, so it goes back before it enters
    // tips.
    UIManager::PutGComponet(tip->view);
    return;
  }
  tips.push_back(tip);
  tip->SetMessage(message);
}

void TipView::SetMessage(const std::string& message) {
  if (title != nullptr) title->SetText(message);
}

void TipView::Clear() {
  // Finish takes each label out of the list.
  for (auto showing = tips; TipView* tip : showing) {
    if (tip->show != nullptr && tip->show->playing()) tip->show->Stop();
    tip->Finish();
  }
}

void TipView::ChangePositions() {
  const int n = static_cast<int>(tips.size());
  for (int i = 0; i < n; ++i) tips[static_cast<size_t>(i)]->ChangePosition(n - i);
}

void TipView::ChangePosition(int off) {
  ui::Root& root = ui::Root::inst();
  const float width = view->width();
  const float x = alignment == ui::Align::Left     ? 0.0f
                  : alignment == ui::Align::Right ? root.width() - width
                                                  : std::trunc((root.width() - width) / 2);
  // On a 900 high root with 50 high labels, three tips get offsets 3, 2 and 1: the oldest sits at
  // 600 - 150 = 450, the newest at 550.
  view->SetXY(x, root.height() * 2 / 3 - view->height() * static_cast<float>(off), true);
}

void TipView::OnCreate() {
  UIComponent::OnCreate();
  ui::Root& root = ui::Root::inst();
  view->SetSortingOrder(SortingOrder::Label_Tip);
  view->SetSize(root.width(), view->height());
  view->Center();
}

void TipView::OnActivate() {
  UIComponent::OnActivate();
  view->Center();  // a caller may have moved the label during its last use
  if (show == nullptr) return;
  if (show->playing()) show->Stop();
  // A weak reference, so a transition that outlives the tip does nothing.
  std::weak_ptr<BaseComponent> self = weak_from_this();
  show->Play([self] {
    if (auto tip = self.lock()) static_cast<TipView&>(*tip).Finish();
  });
}

void TipView::Finish() {
  std::erase(tips, this);
  UIManager::PutGComponet(view);
}
