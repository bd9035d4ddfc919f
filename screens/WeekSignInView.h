#pragma once
// The weekly sign-in: today's reward (by the device's week day), taken once a day, doubled
// after a rewarded advert or for an ad-free voucher. The taken page follows the server clock
// every frame.
#include <string>

#include "platform/async/task.h"
#include "view/UIComponent.h"

class ResourceItem;
class RoleModel;

namespace ui {
class Button;
class Controller;
}  // namespace ui

class WeekSignInView : public UIComponent {
 public:
  TORVESSA_REFLECT(WeekSignInView, UIComponent)

  static WeekSignInView* ShowView();
  // The help text: one line per sign-in day.
  static std::string HelpText();

  ui::Button* helpBtn = nullptr;
  ui::Button* backBtn = nullptr;
  ui::Button* getBtn = nullptr;
  ui::Button* get2Btn = nullptr;
  ui::Component* resultCom = nullptr;
  ResourceItem* resourceItem = nullptr;  // on resultCom
  ui::Controller* viewCtr = nullptr;     // 1 while today's reward has been taken
  RoleModel* roleModel = nullptr;
  std::string desc;  // the help text, built on first use

  void OnCreate() override;
  void OnActivate() override;
  void OnFrame() override;

 private:
  // Page 1 before Role.lastWeekTime, else 0; today's reward drawn when the page changes or
  // when forced.
  void FreshPage(bool force);
  void FreshReward();
  void GetDouble();
  async::Task<void> GetWeek(bool ad, bool makeUp);
};
