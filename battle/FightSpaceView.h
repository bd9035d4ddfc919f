#pragma once
// The battle field: the component that every battle screen carries as its child "fightCom".
// It reads its paths, battery slots and range circles from the component's named children,
// runs one battle on one stage at a time, spawns the stage's enemies from the wave rows, lets
// the enemies walk and the batteries fire, ends the battle in a win or a loss, keeps the
// statistics of a challenge battle and sends the report of a won one.
//
// Frame order. The battle advances by a fixed step of game time, kStep x timeScale, in every
// engine frame whatever the real frame time. The engine calls per-frame hooks in the order in
// which their objects became active, so in each frame:
//   1. the field's step (OnFrame), in this order: the game time; the waves (rows in table
//      order, at most one spawn per row unless its interval is 0); the win; the time limit;
//      the enemies, last to first; the batteries, last to first, each ready one picking a
//      target and firing;
//   2. then every bullet in flight (FightBulletView::OnFrame), in the order they were fired.
// A bullet fired in a frame makes its first move in the next frame. A battle ends at most once:
// once the step has stopped it, the rest of that step does nothing.
//
// Randomness comes from the seedable generators: the path of each spawn from
// ListExtension's generator, the gem chances from Utility's. With both seeded, a battle is
// reproduced frame for frame.
//
// Paths and slots share the field's coordinates; the layer "space" (enemies, bullets,
// explosions) lies at the field's origin with the field's size.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "battle/CheckData.h"
#include "battle/FightWave.h"
#include "data/Item.h"
#include "data/RoleModel.h"
#include "net/Result.h"
#include "platform/async/task.h"
#include "platform/engine/math.h"
#include "view/UIComponent.h"

class FightBatteryView;
class FightEnemy;
class SysNumber;

namespace ui {
class Button;
class TextField;
}  // namespace ui

class FightSpaceView : public UIComponent {
 public:
  TORVESSA_REFLECT(FightSpaceView, UIComponent)

  using Path = std::vector<engine::Vector2>;

  // Game seconds per frame at speed 1.
  static constexpr float kStep = 0.0167f;
  // Layout names: "line_"/"start_"/"hero_" + 1..kMaxNumber, "point{path}_" + 1..kMaxInner and
  // "end_" + path for paths 1..kInnerPaths.
  static constexpr int kMaxNumber = 19;
  static constexpr int kInnerPaths = 3;
  static constexpr int kMaxInner = 4;

  FightSpaceView();
  ~FightSpaceView() override;

  bool pause() const { return pause_; }
  bool start() const { return start_; }
  // A won battle's report is pending (its wait and the call). The input of the whole UI is
  // held meanwhile, so nothing can leave the screen under it.
  bool reporting() const { return reporting_; }
  // The live enemies in spawn order.
  std::vector<FightEnemy*>& enemys() { return enemys_; }
  const std::vector<ui::Component*>& lines() const { return lines_; }

  // The battle speed: 1, 2 or 3.
  float timeScale = 1;
  ui::TextField* roundText = nullptr;
  ui::TextField* timeText = nullptr;
  ui::Component* space = nullptr;
  RoleModel* roleModel = nullptr;

  void SetView(ui::Component* component) override;
  void OnFrame() override;

  FightSpaceView* SetSelectType(SelectType t);
  // The stored speed of this mode (1 when none or not 1 to 3); the button shows it.
  void FreshTimeScale(ui::Button* button);
  // The speed button: 1 -> 2 -> 3 -> 1 for players who own the advert-score resource, else 1
  // with a tip; stored for this mode.
  void SetTimeScale(ui::Button* button);
  void SetPause(bool p) { pause_ = p; }
  void SetConfig(const SysNumber* cfg) { config = cfg; }
  // Starts a battle; refused (logged) without a stage or without a path.
  void Enter(const SysNumber* cfg);
  // Every slot visible, or only those that hold a turret.
  void SetBatterys(bool active);
  // Places a squad (hero ids, 0 for an empty place) on the slots in order; slots beyond a
  // shorter squad are empty places.
  void FreshHeroes(const std::vector<int32_t>& list, bool limitRange, const std::vector<int32_t>* upNewIds);
  void Exit();
  // Every child of `space` back to its pool, once.
  void ClearChildren();
  // Ends the battle: at once the stop, the statistics and the result screen of a loss; a win
  // continues with the report.
  void GameOver(bool win);
  // The fragment battle's preview: one enemy at the start of a distinct path per enemy of the
  // stage; the battle's enemies take these paths in spawn order.
  void CreateMonster();

  // Statistics, kept in modes 1 to 4 only.
  void StaticDamage(int32_t id, int32_t damage);
  void StaticEffect(int32_t id, int32_t type, double duration);
  void StaticEnemyNum();
  void StaticEnemyInfo(int32_t hp, int32_t size, double mov);
  void StartGetInfo();
  void EndGetInfo();
  // The record of the battle from the statistics taken.
  CheckData GetCheckData() const;

  // An explosion at a point of `space`; it returns to its pool when its animation ends
  // (unless the field's clearing has returned it before).
  void Explode(engine::Vector2 at);

  // Where each live enemy stands, side by side in the order of enemys(), for the loops that
  // look at every enemy. The frame's moves keep it current.
  // An enemy that has nothing to run down (no effect, step factor 1) and walks is `plain`:
  // the field moves it toward `end` itself, writing only its view's position (through
  // `position`, the view's position slot), until it arrives.
  struct EnemyAt {
    engine::Vector2 xy;
    int32_t radius = 0;
    int32_t id = 0;
    engine::Vector2 end;
    float mov = 0;
    bool plain = false;
    engine::Vector2* position = nullptr;
  };
  const std::vector<EnemyAt>& EnemyPlaces();
  // The live enemies whose distance from `at` is at most reach + their radius, in the order
  // of enemys(), found through a grid over the places.
  void EnemiesNear(engine::Vector2 at, float reach, std::vector<FightEnemy*>& out);
  // An enemy leaves the live list (it died or escaped).
  void RemoveEnemy(FightEnemy* enemy);
  // An enemy's walk or effects changed outside the frame's moves (a hit).
  void EnemyChanged(FightEnemy* enemy);

  SelectType selectType() const { return selectType_; }
  const std::vector<Path>& GetPaths() const { return paths; }
  const std::optional<std::vector<Path>>& GetTempPaths() const { return tempPaths; }
  const std::vector<FightBatteryView*>& GetBatterys() const { return batterys; }
  float GetGameTime() const { return gameTime; }
  int32_t GetWaveNum() const { return waveNum; }
  int32_t GetTotalNum() const { return totalNum; }
  const std::vector<int32_t>& GetHeroesIds() const { return heroesIds; }
  std::vector<BatteryStatis>& GetStatisList() { return statisList; }
  const EnemyInfo& GetEnemyInfo() const { return enemyInfo; }

 private:
  // Counts in the order in which each value first came.
  template <class K>
  using Counts = std::vector<std::pair<K, int32_t>>;

  void ReadLayout();
  void SpawnWaves();
  void Spawn(const SysNumberData& row);
  const Path& NextPath();
  void SetWave(int32_t wave);
  bool ShowTimeLimit();
  void MoveEnemies(float dt);
  void FireBatteries(float dt);
  bool Counting() const;
  std::vector<BatteryInfo> SquadInfo() const;
  BatteryStatis* FindStatis(int32_t id);
  async::Task<void> Report();
  async::Task<Result> Send(const std::string& data);
  void ShowFailure(const std::string& message);
  template <class K>
  static void Count(Counts<K>& counts, K key);
  template <class K, class V>
  static std::vector<V> Flatten(const Counts<K>& counts);

  bool pause_ = true;
  bool start_ = false;
  bool reporting_ = false;
  std::vector<FightEnemy*> enemys_;
  std::vector<ui::Component*> lines_;
  const SysNumber* config = nullptr;
  std::vector<Path> paths;
  std::optional<std::vector<Path>> cardPaths;
  std::optional<std::vector<Path>> tempPaths;
  std::vector<FightBatteryView*> batterys;
  SelectType selectType_ = SelectType::选择挂机英雄;
  float gameTime = 0;
  int32_t waveNum = 0;
  int32_t totalNum = 0;
  std::vector<int32_t> heroesIds;
  std::vector<FightWave> waves;  // the spawn state of config's rows
  Path spawnPath;                // a previewed path taken off tempPaths
  int32_t shownTime = 0;         // the number on the time text
  bool timeShown = false;

  std::vector<BatteryInfo> infos1;
  std::vector<BatteryInfo> infos2;
  std::vector<BatteryStatis> statis;  // by hero id, in insertion order
  std::vector<BatteryStatis> statisList;
  EnemyInfo enemyInfo;
  Counts<int32_t> hpNums;
  Counts<int32_t> sizeNums;
  Counts<double> moveNums;

  std::vector<std::pair<ui::Object*, uint64_t>> booms;  // explosions in play, with their use
  uint64_t boomUses = 0;

  // The places of enemys_ and a grid over them, built when a second query comes after the
  // places changed (the first one looks at every place, which costs less than the grid). A
  // grid entry of an enemy that died since is passed over by its id.
  struct GridEntry {
    FightEnemy* enemy;
    int32_t id;
    engine::Vector2 xy;
    int32_t radius;
  };
  void SyncPlaces();
  void BuildGrid();
  // The enemy's index in enemys_, or enemys_.size().
  size_t IndexOf(FightEnemy* enemy) const;
  std::vector<EnemyAt> places;
  uint64_t placesVersion = 0;
  uint64_t gridVersion = ~uint64_t{0};
  uint64_t scannedVersion = ~uint64_t{0};  // the places' version a query last looked through
  float gridCell = 1, gridX = 0, gridY = 0;
  int32_t gridCols = 0, gridRows = 0, gridMaxRadius = 0;
  std::vector<uint32_t> gridStart;  // per cell, its first entry; one more at the end
  std::vector<GridEntry> gridEntries;
  std::vector<uint32_t> gridFill;
  std::vector<const GridEntry*> nearFound;
  std::vector<std::pair<int32_t, FightEnemy*>> nearScanned;
};
