#pragma once
// The lucky draw: a gold pool and a diamond pool, each with a free draw that cools down, a
// single draw and a ten-draw; the luck rank buttons.
#include <cstdint>
#include <optional>

#include "core/Reflect.h"
#include "core/TimerManager.h"
#include "data/Role.h"
#include "platform/async/task.h"
#include "view/UIComponent.h"

class RoleModel;
class SysLuckyDraw;
namespace ui {
class Controller;
class TextField;
}  // namespace ui

class LuckyDrawView : public UIComponent {
 public:
  TORVESSA_REFLECT(LuckyDrawView, UIComponent)

  // The draw kinds (SysLuckyDraw ids).
  static constexpr int32_t kGoldFree = 1, kGoldSingle = 2, kGoldTen = 3;
  static constexpr int32_t kDiaFree = 4, kDiaSingle = 5, kDiaTen = 6;

  static LuckyDrawView* ShowView();
  // Unless the kind is free: false with the red tip "<resource>不足" when the player cannot pay
  // one draw.
  static bool CheckCost(const SysLuckyDraw& kind, const RoleModel* role);

  // Refreshes both free-draw displays.
  void DailyRewardChange();

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

  ui::Button* luckRankBtn = nullptr;
  ui::Button* unluckRankBtn = nullptr;
  ui::Component* goldCom = nullptr;
  ui::Component* diaCom = nullptr;
  ui::Button* goldProBtn = nullptr;
  ui::Button* freeBtnGold = nullptr;
  ui::Button* singleBtnGold = nullptr;
  ui::Button* tenBtnGold = nullptr;
  ui::TextField* freeTimesGold = nullptr;
  ui::TextField* freeTimeGold = nullptr;
  ui::Controller* viewCtrGold = nullptr;
  std::optional<LuckyDraw> freeGoldDraw;
  TimerRef goldTimer;
  ui::Button* diaProBtn = nullptr;
  ui::Button* freeBtnDia = nullptr;
  ui::Button* singleBtnDia = nullptr;
  ui::Button* tenBtnDia = nullptr;
  ui::TextField* freeTimesDia = nullptr;
  ui::TextField* freeTimeDia = nullptr;
  ui::Controller* viewCtrDia = nullptr;
  std::optional<LuckyDraw> freeDiaDraw;
  TimerRef diaTimer;
  RoleModel* roleModel = nullptr;

  struct Pool;

 private:
  void FreshFree(const Pool& pool);
  void TickFree(const Pool& pool);
  void OnFree(const Pool& pool);
  void OnLuckyDrawChange(const reflect::Json& data);
  async::Task<void> Draw(int32_t sysId);
};
