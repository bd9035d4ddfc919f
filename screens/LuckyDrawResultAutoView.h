#pragma once
// The automatic draw run: repeats draws of one kind until the chosen count, the player's means
// or a stop, with or without a half-second pause between draws ("SKIP").
#include <cstdint>
#include <string>
#include <vector>

#include "data/Role.h"
#include "platform/async/task.h"
#include "view/UIComponent.h"

class RoleModel;
namespace ui {
class Controller;
class Group;
class List;
class TextField;
}  // namespace ui

class LuckyDrawResultAutoView : public UIComponent {
 public:
  TORVESSA_REFLECT(LuckyDrawResultAutoView, UIComponent)

  // The preference: 1 = no pause between the draws of a run.
  static inline const std::string kSkipKey = "SKIP";
  static constexpr float kPause = 0.5f;
  // Pages: choosing a run, running.
  static constexpr int kIdlePage = 0, kRunningPage = 1;

  static inline std::vector<LuckyDrawItem> result;
  static inline LuckyDraw luckyDraw;

  static LuckyDrawResultAutoView* ShowView(const LuckyDraw& lucky, std::vector<LuckyDrawItem> list);

  void OnCreate() override;
  void OnActivate() override;
  // A run in progress ends with the overlay.
  void OnDeactivate() override;

  ui::Controller* viewCtr = nullptr;
  ui::Button* auto5Btn = nullptr;
  ui::Button* auto10Btn = nullptr;
  ui::Button* auto20Btn = nullptr;
  ui::Button* autoAllBtn = nullptr;
  ui::Button* backBtn = nullptr;
  ui::Button* stopBtn = nullptr;
  ui::Button* skipBtn = nullptr;
  ui::List* list = nullptr;
  ui::TextField* ouValue = nullptr;
  ui::Group* ouGroup = nullptr;
  ui::TextField* title = nullptr;
  ui::TextField* times = nullptr;
  int32_t maxNum = 0;    // draws the player can pay for
  int32_t totalNum = 0;  // draws of the run
  int32_t curNum = 0;    // draws made
  int32_t action = 0;    // how the cells appear: -1 at once, 0 revealed with the sound
  bool stop = true;
  bool skip = false;
  RoleModel* roleModel = nullptr;

 private:
  // Back to idle: stopped, page 0, nothing drawn, the affordable count.
  void ResetRun();
  void FreshTimes();
  void FreshSkip();
  void Begin(int32_t n);
  async::Task<void> Step(int32_t kind, uint32_t run);
  bool running_ = false;  // a run's step or pause is pending
  uint32_t run_ = 0;      // changes whenever a run ends
};
