#pragma once
// The main overlay ("Main" of "Main"): the gold, diamond and VIP counters, the diamond advert,
// the ad-free voucher button and the balloon button. While shown it runs the background duties:
// the daily-reset check every 10 s, the mail poll at once and every 150 s, the VIP-level check
// 1 s after showing and on each VIP-experience gain, the balloon check every second, tips for
// gained items and the re-layout one second after a screen resize. At most one of the daily
// reset, the VIP check and the balloon request is in flight, and none starts without network.
#include <cstdint>
#include <optional>

#include "platform/async/task.h"
#include "view/UIComponent.h"

class RoleModel;

namespace ui {
class Transition;
}

class MainView : public UIComponent {
 public:
  TORVESSA_REFLECT(MainView, UIComponent)

  static MainView* ShowView();

  // The VIP level that the experience reaches in the VIP table; none for an empty table.
  static std::optional<int32_t> VipLevelOf(int32_t experience);

  // The mail poll: one "/email/getList" at a time, only with network.
  void UpdateEmailList();
  // The component that hosts the badges of the menu.
  ui::Component* GetRedManager() const;
  // A re-layout one second from now (as after a resize).
  void ResetTime();

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnFrame() override;

  bool freesWee6 = false;
  bool freshVip = false;
  bool checkingEmail = false;
  bool freshBalling = false;
  float ballTime = 0;
  ui::Button* freeAdBtn = nullptr;
  ui::Button* goldBtn = nullptr;
  ui::Button* diaBtn = nullptr;
  ui::Button* ballBtn = nullptr;
  ui::Button* vipBtn = nullptr;
  ui::Transition* t0 = nullptr;
  ui::Transition* t1 = nullptr;
  RoleModel* roleModel = nullptr;
  bool changed = false;
  float resettime = 0;

 private:
  // Whether a daily reset, VIP check or balloon request may start now.
  bool CanRequest() const;
  void CheckWee();
  void CheckVip();
  void CheckBalloon();
  async::Task<void> FreshWee();
  async::Task<void> FreshVip();
  async::Task<void> GetBalloon();
  async::Task<void> GetEmailList();

  void OnGoldChange();
  void OnDiaChange();
  void OnAdFreeChange();
  void OnVipChange();
  void OnItemChange(int32_t sysId, int32_t num);

  void OnFreeAdClick();
  void OnDiaAdClick();
  static async::Task<void> GetAdStoneReward(bool makeUp);
};
