#pragma once
// The compensation overlay ("MakeUp" of "Main"), opened after an advert reward claim failed: it
// re-checks whether the advert's ad-free voucher has arrived and, when none comes, offers the
// day's limited compensation. The steps are the pages of stepCtr.
#include "platform/async/task.h"
#include "view/UIComponent.h"

class Result;
class RoleModel;

namespace ui {
class Controller;
}

class MakeUpView : public UIComponent {
 public:
  TORVESSA_REFLECT(MakeUpView, UIComponent)

  enum Step { kStart = 0, kChecking = 1, kNoNetwork = 2, kVoucher = 3, kOffer = 4, kGranted = 5 };
  static constexpr int kAttempts = 10;

  // Shown for a failed advert claim only without network or when the server had no reward
  // (4000), and never on the Gorvel and WeChat channels; nullptr when not shown.
  static MakeUpView* ShowView(const Result& result);

  void OnCreate() override;
  void OnActivate() override;

  ui::Button* select1Btn = nullptr;
  ui::Button* select2Btn = nullptr;
  ui::Button* asyncBtn = nullptr;
  ui::Button* exitBtn = nullptr;
  ui::Button* makeUpBtn = nullptr;
  ui::Controller* stepCtr = nullptr;
  RoleModel* roleModel = nullptr;

 private:
  void SetStep(int step);
  void StartRecheck();
  // Runs to its end once started, even when the view closes meanwhile; the page it ends on is
  // set only while the showing it began in lasts.
  async::Task<void> Recheck();
  void OnMakeUp();
  async::Task<void> MakeUp();

  // Counts the showings: a step that ends in a later showing than it began leaves the page.
  int showing = 0;
};
