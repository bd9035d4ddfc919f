#pragma once
// The balloon overlay ("Ball" of "Main"): the balloon's reward, taken once, or tenfold after a
// rewarded advert or for an ad-free voucher.
#include "platform/async/task.h"
#include "view/UIComponent.h"

class ResourceItem;
class RoleModel;

namespace ui {
class TextField;
}

class BallView : public UIComponent {
 public:
  TORVESSA_REFLECT(BallView, UIComponent)

  static BallView* ShowView();

  void OnCreate() override;
  void OnActivate() override;

  ui::Button* getBtn = nullptr;
  ui::Button* get10Btn = nullptr;
  ui::Button* backBtn = nullptr;
  ui::TextField* times = nullptr;
  ui::Component* resultCom = nullptr;
  ResourceItem* resourceItem = nullptr;  // on resultCom
  RoleModel* roleModel = nullptr;

 private:
  void OnGet10();
  // ad: the tenfold reward; advert: claimed after an advert (a failure may compensate).
  async::Task<void> GetReward(bool ad, bool advert);
};
