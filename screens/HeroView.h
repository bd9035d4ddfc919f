#pragma once
// The turret list: a kind filter, the cards of the shown turrets and the buy box.
#include <cstdint>
#include <vector>

#include "core/Reflect.h"
#include "data/Hero.h"
#include "platform/async/task.h"
#include "view/UIComponent.h"

class RoleModel;
namespace ui {
class ComboBox;
class List;
}  // namespace ui

class HeroView : public UIComponent {
 public:
  TORVESSA_REFLECT(HeroView, UIComponent)

  static HeroView* ShowView();
  // Announces every turret of a change entry of the turrets-changed event (may be null):
  // "SSR" and the new-turret overlay for each, in order.
  static void OnHeroesChange(const reflect::Json* change);

  // Reloads the list for the filter's kind.
  void OnSort();

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

  ui::ComboBox* buyHeroBox = nullptr;
  ui::ComboBox* heroBox = nullptr;
  ui::List* list = nullptr;
  std::vector<int32_t> heroes;  // the shown turrets, by id
  RoleModel* roleModel = nullptr;

 private:
  void OnHeroesChanged(const reflect::Json& data);
  void AskBuy(int32_t sysId);
  static async::Task<void> Buy(int32_t sysId);
};
