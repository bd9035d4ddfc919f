#pragma once
// The base of the four challenge screens (stacked views of "Main"): a battle field on the child
// "fightCom" in the screen's mode, that mode's squad on its slots before the battle, and the
// start, pause, speed, help and exit buttons. The screens differ in their stage, their texts
// and (the diamond screen) the buttons of its daily attempts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/RoleModel.h"
#include "view/UIComponent.h"

class FightSpaceView;
class SysGlobal;
class SysNumber;

namespace ui {
class TextField;
}

class FightChallengeView : public UIComponent {
 public:
  TORVESSA_REFLECT(FightChallengeView, UIComponent)

  // What a screen hands the base.
  struct Info {
    SelectType mode;
    const char* component;
    bool waveText;                 // the field writes the waves on roundText
    std::string SysGlobal::*help;  // the help text
    float helpWidth, helpHeight;
  };

  // The statics of all four screens back to their first values (test fixtures).
  static void ResetForTests();

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  // Taken off the "Main" stack (popped, or every view closed at a log-out), the screen ends a
  // battle still running on its field: its next showing starts before a battle.
  void Close() override;

  ui::Button* helpBtn = nullptr;
  ui::Button* exitBtn = nullptr;
  ui::Button* fightBtn = nullptr;
  ui::Button* speedBtn = nullptr;
  ui::Button* stopBtn = nullptr;
  ui::TextField* roundText = nullptr;  // inside fightCom
  ui::TextField* timeText = nullptr;   // inside fightCom
  ui::TextField* title = nullptr;
  ui::Component* fightCom = nullptr;
  FightSpaceView* fightSpaceView = nullptr;
  RoleModel* roleModel = nullptr;

  const Info& info() const { return info_; }
  // The stage this screen fights; null when the table has none.
  virtual const SysNumber* Stage() const = 0;

 protected:
  explicit FightChallengeView(Info info) : info_(info) {}

  // This screen's static upNewIds.
  virtual std::optional<std::vector<int32_t>>& UpNewIds() = 0;
  // The title; none leaves it as it is.
  virtual std::optional<std::string> TitleText(const SysNumber& stage) const;
  // The wave text before the battle; none leaves it as it is.
  virtual std::optional<std::string> WaveText(const SysNumber& stage) const;
  // Step 5 of the activation: the fight button while no battle runs.
  virtual void ShowButtons();
  // After the battle has started.
  virtual void OnStarted() {}

  // A battle runs on the field.
  bool Running() const;
  // The mode's squad; null before the local squads are loaded.
  std::vector<int32_t>* Squad() const;

 private:
  void OnFight();
  void OnStop();
  void OnExit();
  void ShowStop();

  Info info_;
};
