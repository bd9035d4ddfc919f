#pragma once
// The battle page of the menu ("Fight" of "Main", on the "Main" stack). It runs the idle battle
// (mode 0, stage 10000, the idle squad kept by the server) for show, never ending, at speed 1,
// paused while the page is hidden. Around it: the player's name and id, the stage reached, the
// idle income with its claim (doubled by an advert or a voucher after an hour), the quick idle
// reward, and the entries to the other battles.
#include <cstdint>

#include "core/TimerManager.h"
#include "data/RoleModel.h"
#include "platform/async/task.h"
#include "view/UIComponent.h"

class FightSpaceView;

namespace ui {
class TextField;
}

class FightView : public UIComponent {
 public:
  TORVESSA_REFLECT(FightView, UIComponent)

  static constexpr int32_t kStage = 10000;
  // An hour of idle income unlocks the doubled claim.
  static constexpr int64_t kDoubleAfterMs = 3599999;

  static FightView* ShowView();

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

  ui::TextField* idText = nullptr;
  ui::TextField* nameText = nullptr;
  ui::Object* namePoint = nullptr;
  ui::Button* nameEditerBtn = nullptr;
  ui::Component* handUpCom = nullptr;
  ui::TextField* numberText = nullptr;  // in handUpCom
  ui::Button* nextBtn = nullptr;        // in handUpCom
  ui::Component* handUpRewardCom = nullptr;
  ui::TextField* time = nullptr;  // the rest in handUpRewardCom
  ui::TextField* getedGold = nullptr;
  ui::TextField* everyGold = nullptr;
  ui::TextField* limit = nullptr;  // shown at the income ceiling
  ui::TextField* handUpDesc = nullptr;
  ui::Button* quickBtn = nullptr;
  ui::Button* get2Btn = nullptr;
  ui::Button* getBtn = nullptr;
  TimerRef timer;  // the one-second income refresh
  ui::Button* diaBtn = nullptr;
  ui::Button* cardBtn = nullptr;
  ui::Button* gemBtn = nullptr;
  ui::Object* diaPoint = nullptr;  // the child "redPoint" of each of the three buttons
  ui::Object* cardPoint = nullptr;
  ui::Object* gemPoint = nullptr;
  ui::Component* fightCom = nullptr;
  FightSpaceView* fightSpaceView = nullptr;
  RoleModel* roleModel = nullptr;

  // The idle squad on the field and the income, with its refresh timer.
  void FreshSquad();
  // The time since the last claim and the gold gathered.
  void FreshTime();
  void FreshQuick();

 private:
  void OnRoleChange(const nlohmann::ordered_json& change);
  void FreshIncome();
  void OnDouble();
  void OnQuick();
  async::Task<void> Claim(bool doubled, bool makeUp);
  static async::Task<void> Quick(bool makeUp);
};
