/*
 * Runs the common course of a challenge screen around one battle field. OnCreate binds the
 * children, builds the field on fightCom and wires the buttons; OnActivate puts the stage's texts
 * and the squad in place. OnFight enters the battle, and from then on Running(), read from the
 * field itself, decides whether the fight button shows, which texts are left alone and how exit
 * behaves. Subclasses plug in through Stage, UpNewIds, the text hooks, ShowButtons and OnStarted.
 */
#include "battle/FightChallengeView.h"

#include <algorithm>

#include "battle/FightCardView.h"
#include "battle/FightDiaView.h"
#include "battle/FightGemView.h"
#include "battle/FightNumberView.h"
#include "battle/FightSpaceView.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "data/SysGlobal.h"
#include "data/SysNumber.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"
#include "view/ConfirmView.h"
#include "view/TipConfirmView.h"

namespace {

// An action that reaches the screen only while it lives.
template <class F>
std::function<void()> WhileAlive(FightChallengeView* screen, F action) {
  // The weak pointer is taken now and locked at the call, so an open dialog neither keeps the
  // screen alive nor calls into a destroyed one.
  return [weak = screen->weak_from_this(), action] {
    if (auto locked = weak.lock()) action(static_cast<FightChallengeView&>(*locked));
  };
}

}  // namespace

TORVESSA_FIELDS(FightChallengeView, helpBtn, exitBtn, fightBtn, speedBtn, stopBtn, roundText, timeText, title, fightCom,
                roleModel)

void FightChallengeView::ResetForTests() {
  FightNumberView::upNewIds.reset();
  FightDiaView::upNewIds.reset();
  FightGemView::ResetForTests();
  FightCardView::ResetForTests();
}

void FightChallengeView::OnCreate() {
  UIComponent::OnCreate();
  // Must come before the field is set up below, which is handed timeText and roundText from inside
  // fightCom.
  AutoBindGObject(this, fightCom);
  if (speedBtn != nullptr)
    speedBtn->onClick.Add([this](ui::InputEvent&) {
      if (fightSpaceView != nullptr) fightSpaceView->SetTimeScale(speedBtn);
    });
  if (helpBtn != nullptr)
    helpBtn->onClick.Add([this](ui::InputEvent&) {
      // info_.help is a pointer to a member of SysGlobal, so each screen names its own help text
      // and the value is read at the click.
      TipConfirmView::ShowViewGlobal(helpBtn, SysGlobalController::main().*info_.help, info_.helpWidth,
                                     info_.helpHeight, ui::PopupDirection::Down, ui::Align::Center);
    });
  fightSpaceView = AddComponent<FightSpaceView>(fightCom, true);
  if (fightSpaceView == nullptr) {
    engine::Log::Error(std::string(info_.component) + ": no fightCom to hold the battle field");
  } else {
    fightSpaceView->SetSelectType(info_.mode);
    fightSpaceView->timeText = timeText;
    // Screens without a wave text of their own leave the field its own binding.
    if (info_.waveText) fightSpaceView->roundText = roundText;
  }
  if (exitBtn != nullptr) exitBtn->onClick.Add([this](ui::InputEvent&) { OnExit(); });
  if (fightBtn != nullptr) fightBtn->onClick.Add([this](ui::InputEvent&) { OnFight(); });
  if (stopBtn != nullptr) stopBtn->onClick.Add([this](ui::InputEvent&) { OnStop(); });
}

void FightChallengeView::OnActivate() {
  UIComponent::OnActivate();
  if (fightSpaceView == nullptr) return;
  const bool running = Running();
  if (stopBtn != nullptr) {
    stopBtn->SetTitle("暂停");
    stopBtn->SetVisible(running);
  }
  fightSpaceView->FreshTimeScale(speedBtn);
  if (const SysNumber* stage = Stage()) {
    // Only before a battle: the field was given timeText in OnCreate, and the stage's full time
    // would overwrite what a running battle shows.
    if (timeText != nullptr && !running) timeText->SetText(std::to_string(stage->time));
    if (title != nullptr)
      if (auto text = TitleText(*stage)) title->SetText(*text);
    if (roundText != nullptr && !running)
      if (auto text = WaveText(*stage)) roundText->SetText(*text);
  } else {
    engine::Log::Error(std::string(info_.component) + ": no stage to fight");
  }
  std::optional<std::vector<int32_t>>& upNewIds = UpNewIds();
  if (const std::vector<int32_t>* squad = Squad())
    fightSpaceView->FreshHeroes(*squad, true, upNewIds ? &*upNewIds : nullptr);
  ShowButtons();
  fightSpaceView->SetBatterys(true);
}

void FightChallengeView::OnDeactivate() {
  UIComponent::OnDeactivate();
  // The new ids serve one showing; the next activation gets none unless they are set again.
  UpNewIds().reset();
}

void FightChallengeView::Close() {
  const std::vector<UIComponent*>* stack = UIManager::GetStack("Main");
  // A screen still in the stack keeps its battle through a Close; one gone from it has the battle
  // ended here. Running() is false without a field, so the pointer is not null at Exit.
  const bool stacked = stack != nullptr && std::find(stack->begin(), stack->end(), this) != stack->end();
  if (Running() && !stacked) fightSpaceView->Exit();
  UIComponent::Close();
}

std::optional<std::string> FightChallengeView::TitleText(const SysNumber& stage) const { return stage.name; }

std::optional<std::string> FightChallengeView::WaveText(const SysNumber& stage) const {
  // The total is the number of the stage's data entries: 12 entries give "0/12".
  return "0/" + std::to_string(stage.data.size());
}

void FightChallengeView::ShowButtons() {
  if (fightBtn != nullptr) fightBtn->SetVisible(!Running());
}

bool FightChallengeView::Running() const { return fightSpaceView != nullptr && fightSpaceView->start(); }

std::vector<int32_t>* FightChallengeView::Squad() const {
  std::vector<int32_t>* squad = roleModel != nullptr ? roleModel->GetSquad(info_.mode) : nullptr;
  if (squad == nullptr) engine::Log::Error(std::string(info_.component) + ": the squad is not loaded");
  return squad;
}

void FightChallengeView::OnFight() {
  if (fightSpaceView == nullptr) return;
  const std::vector<int32_t>* squad = Squad();
  // Id 0 is an empty slot. all_of also holds for an empty list, so both {} and {0, 0} are refused
  // while {0, 7} passes.
  if (squad == nullptr || std::all_of(squad->begin(), squad->end(), [](int32_t id) { return id == 0; })) {
    PopTip("请至少上阵一门炮");
    return;
  }
  fightSpaceView->Enter(Stage());
  if (!Running()) return;  // no stage or no path: logged by the field
  fightSpaceView->SetBatterys(false);
  if (fightBtn != nullptr) fightBtn->SetVisible(false);
  if (stopBtn != nullptr) stopBtn->SetVisible(true);
  ShowStop();
  OnStarted();
}

void FightChallengeView::ShowStop() {
  // The button names what the next press will do: continue while paused, pause while running.
  if (stopBtn != nullptr && fightSpaceView != nullptr) stopBtn->SetTitle(fightSpaceView->pause() ? "继续" : "暂停");
}

void FightChallengeView::OnStop() {
  if (fightSpaceView == nullptr) return;
  fightSpaceView->SetPause(!fightSpaceView->pause());
  ShowStop();
}

void FightChallengeView::OnExit() {
  if (!Running()) {
    PopView("Main");
    return;
  }
  // Paused before the dialog opens, so that the battle does not run on while the player decides.
  fightSpaceView->SetPause(true);
  ShowStop();
  ConfirmView* dialog = ConfirmView::ShowView();
  if (dialog == nullptr) return;
  dialog->SetTitle("退出挑战")
      ->SetDesc("是否确定退出挑战？\n" + StringExtension::Red("退出后挑战数据将被删除"))
      ->SetCancelAction(WhileAlive(this,
                                   [](FightChallengeView& screen) {
                                     screen.fightSpaceView->SetPause(false);
                                     screen.ShowStop();
                                   }))
      ->SetConfirmAction(WhileAlive(this, [](FightChallengeView& screen) {
        screen.fightSpaceView->Exit();
        PopView("Main");
      }));
}
