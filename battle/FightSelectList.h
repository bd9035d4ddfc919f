#pragma once
// The base of the two dungeon lists (the gem and the fragment battle lists, stacked views of
// "Main") and of their cells: one cell per stage with its fight and sweep buttons, the day's
// attempts and the sweep tickets owned.
#include <cstdint>
#include <string>
#include <vector>

#include "data/RoleModel.h"
#include "net/Result.h"
#include "platform/async/task.h"
#include "view/UIComponent.h"

class SysGlobal;
class SysNumber;

namespace ui {
class Controller;
class List;
class TextField;
}  // namespace ui

class FightSelectItem : public UIComponent {
 public:
  TORVESSA_REFLECT(FightSelectItem, UIComponent)

  // What the two kinds of cell do differently besides their progress.
  struct Info {
    int32_t Role::*attempts;                      // the day's attempts left
    bool (RoleModel::*hasAttempts)() const;       // attempts left for a sweep
    void (*fight)(int32_t stage);                 // opens the battle screen
    async::Task<Result> (*sweep)(int32_t stage);  // the sweep request
  };

  void SetView(ui::Component* component) override;
  // Title, buttons and colour page from the stage and the player's progress.
  void Fresh();

  ui::TextField* title = nullptr;
  ui::Controller* colorCtr = nullptr;
  ui::Button* quickBtn = nullptr;
  ui::Button* fightBtn = nullptr;
  int32_t number = 0;              // the stage
  const SysNumber* cfg = nullptr;  // its record
  RoleModel* roleModel = nullptr;

 protected:
  explicit FightSelectItem(Info info) : info_(info) {}
  void Set(int32_t n);

  // The highest stage open on this cell's line.
  virtual int32_t Reached() const = 0;
  virtual int Page(int32_t reached) const = 0;

 private:
  void OnFight();
  void OnSweep();

  Info info_;
};

class FightSelectListView : public UIComponent {
 public:
  TORVESSA_REFLECT(FightSelectListView, UIComponent)

  struct Info {
    std::string SysGlobal::*help;  // the help text
    float helpWidth, helpHeight;
    const char* listKey;      // the role key that changes the cells
    const char* attemptsKey;  // the role key that changes the attempts
    int32_t Role::*attempts;
    int32_t SysGlobal::*limit;  // the daily attempts
  };

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

  ui::List* list = nullptr;
  ui::TextField* timesText = nullptr;
  ui::TextField* numText = nullptr;
  ui::Button* backBtn = nullptr;
  ui::Button* helpBtn = nullptr;
  RoleModel* roleModel = nullptr;

  // The stages shown, in order.
  const std::vector<int32_t>& stages() const { return stages_; }
  void FreshList();
  void FreshTimes();
  void FreshNum();

 protected:
  explicit FightSelectListView(Info info);

  // The stages of the list now.
  virtual std::vector<int32_t> Stages() = 0;
  // The cell's controller on a list row, with its stage.
  virtual FightSelectItem* Cell(ui::Component* row, int32_t stage) = 0;

 private:
  void OnRoleChange(const nlohmann::ordered_json& change);
  void OnItemChange(int32_t sysId, int32_t num);

  Info info_;
  std::vector<int32_t> stages_;
};
