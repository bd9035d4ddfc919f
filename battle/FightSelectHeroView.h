#pragma once
// The hero picker ("FightSelectHero" of "Main", on the "Main" stack): puts a turret on one
// place of a mode's squad, or takes one off a local squad. The idle squad is changed on the
// server; the squads of modes 1 to 4 are saved on the phone.
#include <cstdint>
#include <vector>

#include "data/RoleModel.h"
#include "platform/async/task.h"
#include "view/UIComponent.h"

namespace ui {
class ComboBox;
class List;
}  // namespace ui

class FightSelectHeroView : public UIComponent {
 public:
  TORVESSA_REFLECT(FightSelectHeroView, UIComponent)

  // The mode and the squad place to fill, until the next ShowView.
  static inline SelectType selectType = SelectType::选择挂机英雄;
  static inline int32_t index = 0;

  static FightSelectHeroView* ShowView(SelectType t, int32_t i);
  static void ResetForTests();

  void OnCreate() override;
  void OnActivate() override;

  ui::ComboBox* heroBox = nullptr;  // the kind filter
  ui::List* list = nullptr;         // one turret card per hero
  std::vector<int32_t> heroes;  // the listed turrets, by id
  ui::Button* okBtn = nullptr;
  ui::Button* backBtn = nullptr;
  ui::Button* downBtn = nullptr;
  RoleModel* roleModel = nullptr;

  // The hero of the selected card; null when none is selected.
  Hero* Selected() const;
  void LoadList();

 private:
  // The turret of list row i, when the player model still holds it.
  Hero* Listed(int i) const;
  void RenderCard(int i, ui::Object* cell);
  void OnOk();
  void OnDown();
  void ChangeLocalSquad(Hero& hero);
  async::Task<void> ChangeIdleSquad(int32_t heroId);
};
