/*
 * Fills a popup with the rewards in one player's draw record. ShowView stores the record in a
 * static before it opens the popup, because OnActivate reads it there to build result, from which
 * the list's renderer takes its cells.
 */
#include "screens/LuckRankLookView.h"

#include "core/JsonDataExtension.h"
#include "core/ReflectFields.h"
#include "platform/ui/ui.h"
#include "screens/LuckyDrawResultItem.h"
#include "screens/RankBoard.h"

TORVESSA_FIELDS(LuckRankLookView, lookList)

void LuckRankLookView::ShowView(ui::Object* item, const Json& info) {
  datas = info.is_array() ? info : Json::array();
  LuckRankLookView* popup = OpenPopup<ui::Component>(classView, ComName::LuckRankLook, item, ui::PopupDirection::Up);
  if (popup == nullptr) return;
  // Replaces the horizontal place given on opening: a root 1000 wide and a popup 600 wide give x =
  // 200.
  popup->view->SetX((ui::Root::inst().width() - popup->view->width()) * 0.5f);
}

void LuckRankLookView::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  if (view != nullptr) view->SetSortingOrder(11);
  if (lookList != nullptr) {
    lookList->SetVirtual();
    lookList->itemRenderer = [this](int index, const ui::Object::Ptr& cell) {
      RenderCell(index, dynamic_cast<ui::Component*>(cell.get()));
    };
  }
}

void LuckRankLookView::OnActivate() {
  UIComponent::OnActivate();
  // The one instance is used again for other players, so the former record must go first.
  result.clear();
  for (const Json& entry : datas) {
    LuckyDrawItem& item = result.emplace_back();
    item.type = RankBoard::Int(entry, "t");
    item.sysId = RankBoard::Int(entry, "i");
    item.num = RankBoard::Int(entry, "n");
    const Json* toSoul = JsonDataExtension::GetValue(entry, "s");
    // A missing or null "s" counts as false and does not reach ToBool.
    item.toSoul = toSoul != nullptr && !toSoul->is_null() && reflect::ToBool(*toSoul);
  }
  if (lookList != nullptr) lookList->SetNumItems(static_cast<int>(result.size()));
}

void LuckRankLookView::ResetForTests() {
  classView.reset();
  datas = Json::array();
}

// Each cell is a lucky-draw result cell, revealed at once without the new-turret overlay.
void LuckRankLookView::RenderCell(int index, ui::Component* cell) {
  if (cell == nullptr || index < 0 || static_cast<size_t>(index) >= result.size()) return;
  LuckyDrawResultItem* item = AddComponent<LuckyDrawResultItem>(cell);
  if (item == nullptr) return;
  // Index 0 still runs the reveal with its sound and transition, which -1 would leave out.
  item->SetIndex(0, false);
  item->info = result[static_cast<size_t>(index)];
  item->Fresh();
}
