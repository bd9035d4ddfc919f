#pragma once
// The result screen of a challenge battle ("FightSettlement" of "Main", on the "Main" stack):
// win or loss, the reward items and each turret's share of the damage.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/Item.h"
#include "data/RoleModel.h"
#include "view/UIComponent.h"

class FightSpaceView;

namespace ui {
class Controller;
class List;
}  // namespace ui

class FightSettlementView : public UIComponent {
 public:
  TORVESSA_REFLECT(FightSettlementView, UIComponent)

  // The last result until the next ShowView.
  static inline bool win = false;
  static inline SelectType type = SelectType::选择挂机英雄;
  static inline std::optional<std::vector<Item>> itemList;
  static inline std::weak_ptr<BaseComponent> space;

  static FightSettlementView* ShowView(bool win, SelectType t, std::optional<std::vector<Item>> items,
                                       FightSpaceView* field);
  // A turret's share of the damage in percent, cut to two decimals; 0 when the total is below 1.
  static double Share(int64_t dams, int64_t total);
  // The share in its shortest decimal form (33.33, 50, 0).
  static std::string ShareText(double share);
  static void ResetForTests();

  void OnCreate() override;
  void OnActivate() override;

  ui::Controller* viewCtr = nullptr;  // 0 loss, 1 win
  ui::Button* okBtn = nullptr;
  ui::List* list = nullptr;            // the rewards
  ui::Object* listTip = nullptr;       // shown when there is no reward
  ui::List* damageList = nullptr;
  RoleModel* roleModel = nullptr;

 private:
  FightSpaceView* Field() const;
  void RenderReward(int index, ui::Object* row);
  void RenderDamage(int index, ui::Object* row);
  void OnOk();

  int64_t total = 0;  // the damage of all turrets
};
