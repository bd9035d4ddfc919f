/*
 * Shows one VIP level at a time in a popup. Activation sets the level from the role model, the two
 * buttons step it, and each of these paths ends in Refresh, which rebuilds the texts and button
 * visibility from the level's table row.
 */
#include "view/VipDescView.h"

#include <string>

#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "data/RoleModel.h"
#include "data/SysResource.h"
#include "data/SysVip.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(VipDescView, lv, exp, desc, preBtn, nextBtn, roleModel, viewCtr)

namespace {

// Resources shown as "name x count"; the others as "count name".
bool NameFirst(int sysId) { return sysId == 9 || sysId == 10 || (sysId >= 20 && sysId <= 25); }

// An id without a resource row stands in for its own name. For id 9 and count 5 only the name is
// coloured, followed by "x5"; for id 1 the colour covers count and name together.
std::string RewardLine(int sysId, int count) {
  const SysResource* resource = SysResourceController::GetBySysId(sysId);
  const std::string name = resource != nullptr ? resource->name : std::to_string(sysId);
  const std::string colour = resource != nullptr ? resource->toColor : std::string();
  if (NameFirst(sysId)) return StringExtension::Color(name, colour) + "x" + std::to_string(count);
  return StringExtension::Color(std::to_string(count) + name, colour);
}

void SetText(ui::TextField* field, const std::string& text) {
  if (field != nullptr) field->SetText(text);
}

}  // namespace

VipDescView* VipDescView::ShowView(ui::Object* target) {
  VipDescView* popup = OpenPopup<ui::Component>(classView, ComName::VipDesc, target, ui::PopupDirection::Down);
  if (popup == nullptr) return nullptr;
  UIManager::LeftToLeft(target, popup->view, true);
  // The offset adds to the current y, so it must run once per placement, after the popup has been
  // positioned.
  popup->view->SetY(popup->view->y() + 20);
  return popup;
}

void VipDescView::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  // Replaces the default of 20 with the table's highest level, which bounds the next button.
  maxLevel = SysVipController::GetMaxLevel();
  view->SetSortingOrder(SortingOrder::Popup);
}

void VipDescView::OnCreate() {
  UIComponent::OnCreate();
  if (preBtn != nullptr)
    preBtn->onClick.Add([this](ui::InputEvent&) {
      if (level <= 1) return;
      --level;
      Refresh();
    });
  if (nextBtn != nullptr)
    nextBtn->onClick.Add([this](ui::InputEvent&) {
      if (level >= maxLevel) return;
      ++level;
      Refresh();
    });
}

void VipDescView::OnActivate() {
  UIComponent::OnActivate();
  // Browsing doesn't persist: each activation returns to the player's level, or to 1 without a
  // role model.
  level = roleModel != nullptr ? roleModel->main().vip : 1;
  Refresh();
}

void VipDescView::Refresh() {
  const SysVip* vip = SysVipController::GetByLevel(level);
  if (vip == nullptr) {
    engine::Log::Error("VipDescView: no VIP level " + std::to_string(level));
    return;
  }
  const int e = roleModel != nullptr ? roleModel->GetItemNum(SysResourceController::GetAdScoreSysId()) : 0;
  const std::string have = std::to_string(e);
  SetText(lv, StringExtension::White("VIP等级:" + std::to_string(vip->level)));
  // Reaching the score counts as enough: with a score of 100, 99 is red and 100 is green.
  SetText(exp, "VIP经验:" + (e < vip->score ? StringExtension::Red(have) : StringExtension::Green(have)) +
                   StringExtension::White("/" + std::to_string(vip->score)));
  std::string lines;
  // Rewards are a flat list of id and count pairs, so {9, 5, 1, 100} gives two lines; the i + 1
  // bound ignores an unpaired last id.
  for (size_t i = 0; i + 1 < vip->rewards.size(); i += 2)
    lines += (lines.empty() ? "" : "\n") + RewardLine(vip->rewards[i], vip->rewards[i + 1]);
  SetText(desc, lines);
  if (preBtn != nullptr) preBtn->SetVisible(vip->level > 1);
  if (nextBtn != nullptr) nextBtn->SetVisible(vip->level < maxLevel);
}
