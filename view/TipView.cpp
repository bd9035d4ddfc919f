#include "view/TipView.h"

#include <algorithm>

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
    UIManager::PutGComponet(tip->view);
    return;
  }
  tips.push_back(tip);
  if (tip->title != nullptr) tip->title->SetText(message);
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
  if (show == nullptr) return;
  if (show->playing()) show->Stop();
  std::weak_ptr<BaseComponent> self = weak_from_this();
  show->Play([self] {
    if (auto tip = self.lock()) static_cast<TipView&>(*tip).Finish();
  });
}

void TipView::Finish() {
  std::erase(tips, this);
  UIManager::PutGComponet(view);
}
