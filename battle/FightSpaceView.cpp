/*
 * Runs a turret battle on one field: it reads paths, turret slots and lines from the view, then
 * advances waves, enemies and turrets by a fixed step per frame. Enter starts a stage, and OnFrame
 * spawns, tests for the end, moves and fires in that order until GameOver or Exit clears start_.
 * enemys_ and places are parallel lists, and placesVersion tells EnemiesNear when its cached grid
 * is out of date. Outside the idle mode a battle also gathers statistics, which a win reports to
 * the server before the result screen opens.
 */
#include "battle/FightSpaceView.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>

#include "battle/FightBatteryView.h"
#include "battle/FightCardView.h"
#include "battle/FightEnemy.h"
#include "battle/FightGemView.h"
#include "battle/FightGeometry.h"
#include "battle/FightSettlementView.h"
#include "core/AudioManager.h"
#include "core/ListExtension.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "data/SysNumber.h"
#include "data/SysResource.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/ui/ui.h"
#include "screens/HeroView.h"
#include "view/ConfirmView.h"

TORVESSA_FIELDS(FightSpaceView, roundText, timeText, space, roleModel)

namespace {

constexpr const char* kPackage = "Main";
constexpr const char* kEnemyComponent = "组件-敌人-";
constexpr const char* kBoomComponent = "组件-子弹-爆炸";

void Log(const std::string& text) { engine::Log::Error("FightSpaceView: " + text); }

// The mode's name is part of the key, so the speed is stored per mode; another spelling would lose
// the stored values.
std::string SpeedKey(SelectType type) { return "游戏速度" + std::string(SelectTypeName(type)); }

// Stored speeds other than 1, 2 and 3 read as 1.
int ClampSpeed(int speed) { return speed >= 1 && speed <= 3 ? speed : 1; }

void ShowSpeed(ui::Button* button, int speed) {
  if (button != nullptr) button->SetTitle("速度" + std::to_string(speed));
}

// Holds the input of the whole UI while it lives (or until released).
class InputHold {
 public:
  InputHold() : root_(ui::Root::instPtr()) {
    if (auto root = root_.lock()) {
      // The former state is kept, so a hold taken while input was already off leaves it off.
      was_ = root->touchable();
      root->SetTouchable(false);
    }
  }
  ~InputHold() { Release(); }
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;
  void Release() {
    if (auto root = root_.lock()) root->SetTouchable(was_);
    // Makes a second Release do nothing, such as the destructor's after an explicit call.
    root_.reset();
  }

 private:
  std::weak_ptr<ui::Root> root_;
  bool was_ = true;
};

}  // namespace

FightSpaceView::FightSpaceView() = default;
FightSpaceView::~FightSpaceView() = default;

// ---- layout ----

void FightSpaceView::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  if (view != nullptr) ReadLayout();
}

void FightSpaceView::ReadLayout() {
  auto point = [this](const std::string& name) -> std::optional<engine::Vector2> {
    auto child = view->GetChild(name);
    return child ? std::optional(child->xy()) : std::nullopt;
  };
  for (int k = 1; k <= kMaxNumber; ++k)
    if (auto line = view->GetChild<ui::Component>("line_" + std::to_string(k))) lines_.push_back(line.get());

  // Paths by number: starts, then inner points, then ends.
  std::map<int, Path> byNumber;
  // The passes append points in walking order: start_1, point1_1, point1_2 and end_1 become one
  // path of four points. A start creates the path's entry, so an inner point or an end without a
  // start is logged and dropped.
  for (int r = 1; r <= kMaxNumber; ++r)
    if (auto p = point("start_" + std::to_string(r))) byNumber[r].push_back(*p);
  for (int r = 1; r <= kInnerPaths; ++r) {
    for (int m = 1; m <= kMaxInner; ++m)
      if (auto p = point("point" + std::to_string(r) + "_" + std::to_string(m))) {
        if (byNumber.contains(r)) byNumber[r].push_back(*p);
        else Log("point" + std::to_string(r) + "_" + std::to_string(m) + " belongs to no path; skipped");
      }
    if (auto p = point("end_" + std::to_string(r))) {
      if (byNumber.contains(r)) byNumber[r].push_back(*p);
      else Log("end_" + std::to_string(r) + " belongs to no path; skipped");
    }
  }
  int expected = 1;
  // The map runs by rising number. With starts 1 and 3, path 3 arrives while 2 is expected, so the
  // gap is logged and path 3 is still used.
  for (auto& [number, path] : byNumber) {
    if (number != expected) Log("no path " + std::to_string(expected) + "; the paths after the gap are used as they are");
    expected = number + 1;
    // An enemy needs two points to walk between, so a lone start is dropped.
    if (path.size() < 2) {
      Log("path " + std::to_string(number) + " has no end; skipped");
      continue;
    }
    paths.push_back(std::move(path));
  }

  for (int k = 1; k <= kMaxNumber; ++k) {
    auto child = view->GetChild<ui::Component>("hero_" + std::to_string(k));
    if (!child) continue;
    auto* slot = AddComponent<FightBatteryView>(child.get(), false);
    if (slot == nullptr) continue;
    slot->SetSpaceView(this);
    if (lines_.size() >= static_cast<size_t>(k)) slot->SetLine(lines_[static_cast<size_t>(k - 1)]);
    // The position in batterys is the squad place that SetSelectType and FreshHeroes use.
    batterys.push_back(slot);
  }
}

FightSpaceView* FightSpaceView::SetSelectType(SelectType t) {
  // Set the mode before Enter and FreshTimeScale: the statistics and the stored speed both go by
  // it.
  selectType_ = t;
  for (size_t i = 0; i < batterys.size(); ++i) batterys[i]->SetIndex(t, static_cast<int32_t>(i));
  return this;
}

// ---- speed ----

void FightSpaceView::FreshTimeScale(ui::Button* button) {
  const int speed = ClampSpeed(engine::Prefs::GetInt(SpeedKey(selectType_), 1));
  timeScale = static_cast<float>(speed);
  ShowSpeed(button, speed);
}

void FightSpaceView::SetTimeScale(ui::Button* button) {
  int speed = 1;
  // Owning the item lets the speed cycle 1, 2, 3 and back to 1. Without it the speed falls to 1,
  // and that is stored too.
  if (roleModel != nullptr && roleModel->GetItemNum(SysResourceController::GetAdScoreSysId()) != 0) {
    const int now = static_cast<int>(timeScale);
    speed = now == 1 ? 2 : now == 2 ? 3 : 1;
  } else {
    PopTip(StringExtension::Red("看一个视频广告，永久解锁"));
  }
  timeScale = static_cast<float>(speed);
  engine::Prefs::SetInt(SpeedKey(selectType_), speed);
  ShowSpeed(button, speed);
}

// ---- lifecycle ----

void FightSpaceView::Enter(const SysNumber* cfg) {
  if (cfg == nullptr) {
    Log("no stage to enter");
    return;
  }
  // NextPath draws an index from paths, so an empty list has to be refused. Both refusals come
  // before anything is changed and leave the field as it was.
  if (paths.empty()) {
    Log("the field has no path; stage " + std::to_string(cfg->number) + " is not entered");
    return;
  }
  ClearChildren();
  config = cfg;
  // Summed in 64 bits with negative counts taken as 0, then capped, so large tables cannot wrap
  // around. totalNum is the number of enemies still to spawn.
  int64_t total = 0;
  for (const SysNumberData& row : cfg->data) total += std::max(row.num, 0);
  totalNum = static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
  gameTime = 0;
  waveNum = 0;
  waves.clear();
  for (const SysNumberData& row : cfg->data) waves.emplace_back(row).ResetMonster();
  timeShown = false;
  pause_ = false;
  enemys_.clear();
  places.clear();
  ++placesVersion;
  start_ = true;
  // Takes the opening squad from heroesIds, so FreshHeroes has to run before Enter. tempPaths is
  // left alone here, which lets a preview's paths carry over into the battle.
  StartGetInfo();
}

// Leaves the statistics and gameTime untouched, because Report and the result screen read them
// after the field is cleared.
void FightSpaceView::Exit() {
  cardPaths.reset();
  tempPaths.reset();
  pause_ = true;
  start_ = false;
  enemys_.clear();
  places.clear();
  ++placesVersion;
  ClearChildren();
}

void FightSpaceView::ClearChildren() {
  // Emptied first, so an explosion callback that comes later finds no entry and does not put the
  // same object back twice.
  booms.clear();
  if (space == nullptr) return;
  // Walks a copy, because putting a child back may change the container's own list.
  const std::vector<ui::Object::Ptr> children = space->children();
  for (const auto& child : children) PutGComponet(child.get());
}

void FightSpaceView::SetBatterys(bool active) {
  // With active false, the empty slots are hidden and the occupied ones stay visible.
  for (FightBatteryView* slot : batterys)
    if (slot->view != nullptr) slot->view->SetVisible(active || slot->hero() != nullptr);
}

void FightSpaceView::FreshHeroes(const std::vector<int32_t>& list, bool limitRange,
                                 const std::vector<int32_t>* upNewIds) {
  heroesIds = list;
  if (list.size() > batterys.size())
    Log("a squad of " + std::to_string(list.size()) + " places on " + std::to_string(batterys.size()) +
        " slots; the places beyond the slots are not shown");
  const auto placed = std::count_if(list.begin(), list.end(), [](int32_t id) { return id != 0; });
  // The room is the smaller of the player's hero number and the mode's limit. With 4 heroes, a
  // limit of 6 and 3 placed, the red point is on; with 4 placed it is off. The slots all get the
  // same answer.
  const int32_t room = roleModel != nullptr ? std::min(roleModel->GetHeroNum(), RoleModel::GetMaxHeroNum(selectType_)) : 0;
  // A slot beyond a short squad is an empty place, not the place of an earlier squad.
  for (size_t j = 0; j < batterys.size(); ++j) {
    const int32_t id = j < list.size() ? list[j] : 0;
    Hero* hero = roleModel != nullptr && id != 0 ? roleModel->GetHero(id) : nullptr;
    FightBatteryView* slot = batterys[j];
    slot->SetHero(hero, limitRange);
    slot->SetRedPoint(placed < room);
    slot->SetLineData(hero != nullptr && upNewIds != nullptr && hero->id != 0 &&
                      std::find(upNewIds->begin(), upNewIds->end(), hero->id) != upNewIds->end());
  }
}

// ---- the frame ----

void FightSpaceView::OnFrame() {
  UIComponent::OnFrame();
  if (!start_ || pause_) return;
  // The step is fixed per frame and scaled by the chosen speed; no elapsed time is measured.
  const float dt = timeScale * kStep;
  gameTime += dt;
  SpawnWaves();
  // Won when nothing is left to spawn and the field is empty. In the idle mode GameOver returns at
  // once and start_ stays true, so the frame goes on.
  if (totalNum <= 0 && enemys_.empty()) {
    GameOver(true);
    if (!start_) return;
  }
  if (!ShowTimeLimit()) return;
  MoveEnemies(dt);
  // The battle can end while enemies move, and turrets must not fire on a cleared field.
  if (!start_) return;
  FireBatteries(dt);
}

void FightSpaceView::SpawnWaves() {
  for (size_t i = 0; i < waves.size(); ++i) {
    FightWave& wave = waves[i];
    const SysNumberData& row = wave.row();
    if (gameTime < row.time) continue;
    SetWave(static_cast<int32_t>(i + 1));
    if (!wave.Monster(gameTime)) continue;
    // An interval of 0 releases the whole wave in this frame, so the wave is ended first.
    // Otherwise one enemy spawns for each frame in which Monster returns true.
    if (row.inter == 0) {
      wave.OnEnd();
      for (int32_t n = 0; n < row.num; ++n) Spawn(row);
    } else {
      Spawn(row);
    }
  }
}

const FightSpaceView::Path& FightSpaceView::NextPath() {
  // Previewed paths are used up from the front, in the order CreateMonster drew them. The result
  // then refers to spawnPath, which the next call overwrites, so use it before calling again.
  if (tempPaths) {
    if (!tempPaths->empty()) {
      spawnPath = std::move(tempPaths->front());
      tempPaths->erase(tempPaths->begin());
      return spawnPath;
    }
    Log("more enemies than previewed paths; the rest walk random paths");
  }
  return paths[ListExtension::RandomIndex(paths.size())];
}

void FightSpaceView::Spawn(const SysNumberData& row) {
  // Counted before the component is looked up: an enemy that has to be skipped must still leave
  // the count, or the battle could not be won.
  totalNum -= 1;
  const std::string component = kEnemyComponent + std::to_string(row.size);
  auto package = ui::Package::GetByName(kPackage);
  FightEnemy* enemy = package && package->HasComponent(component)
                          ? GetGComponentAndBindComponent<ui::Component, FightEnemy>(space, kPackage, component, "", true)
                          : nullptr;
  if (enemy == nullptr) {
    Log("no enemy component " + component + "; the enemy is skipped");
    return;
  }
  enemy->SetSpaceView(this)->SetEnemyList(&enemys_)->SetInfo(row.hp, static_cast<float>(row.mov), row.size, NextPath());
  enemy->Fresh();
  StaticEnemyInfo(row.hp, row.size, row.mov);
  // Must run before the new enemy is appended, so that the two lists match and then grow by one
  // row each.
  SyncPlaces();
  ++placesVersion;
  // IndexOf returns the list's size for an enemy that is not in it. An object already listed just
  // has its row renewed, since a second entry would move it twice a frame.
  if (IndexOf(enemy) != enemys_.size()) {
    EnemyChanged(enemy);
    return;
  }
  enemy->placeHint = enemys_.size();
  enemys_.push_back(enemy);
  places.push_back(enemy->Place());
}

void FightSpaceView::SetWave(int32_t wave) {
  // Each wave that is due calls this in every frame, so with waves 1 to 3 due the calls for 1 and
  // 2 are ignored and the shown number does not go back.
  if (selectType_ == SelectType::碎片本 || wave <= waveNum) return;
  waveNum = wave;
  if (roundText != nullptr && config != nullptr)
    roundText->SetText(std::to_string(wave) + "/" + std::to_string(config->data.size()));
}

bool FightSpaceView::ShowTimeLimit() {
  if (timeText == nullptr || config == nullptr) return true;
  // A timetype of 4 gives a limit of 60. At gameTime 57.2 the whole part 57 leaves 3, which is
  // shown in red.
  const int64_t limit = int64_t{config->timetype} * 15;
  const int32_t left = static_cast<int32_t>(
      std::clamp<int64_t>(limit - static_cast<int64_t>(gameTime), std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max()));
  // The text is set again just when the whole number changes, not in each frame.
  if (!timeShown || left != shownTime) {
    const std::string text = std::to_string(left);
    timeText->SetText(left < 4 ? StringExtension::Red(text) : text);
    shownTime = left;
    timeShown = true;
  }
  // The time runs out one step after the limit, not on it.
  if (gameTime >= static_cast<float>(limit) + kStep) GameOver(false);
  // False once GameOver has ended the battle; in the idle mode GameOver changes nothing, so the
  // frame continues.
  return start_;
}

void FightSpaceView::MoveEnemies(float dt) {
  const float engineScale = engine::Time::timeScale();
  SyncPlaces();
  ++placesVersion;
  // Runs backwards because MoveBy may take an enemy out of the list: the rows that shift down have
  // already been moved.
  for (size_t i = enemys_.size(); i-- > 0;) {
    if (i >= enemys_.size()) continue;  // the list shrank behind us
    EnemyAt& at = places[i];
    // The short way writes the new position to both the row and the view without calling the
    // enemy. Within 1 of the end it falls through to MoveBy, which then handles the enemy.
    if (at.plain) {
      // FightEnemy::MoveBy of an enemy without effects, on the place side by side.
      const double squared = battle::SquaredDistance(at.xy, at.end);
      if (battle::CompareLength(squared, 1) > 0) {
        at.xy = battle::MoveTowards(at.xy, at.end, at.mov * timeScale * engineScale, squared);
        *at.position = at.xy;  // the view's SetXY
        ui::MarkDirty();
        continue;
      }
    }
    FightEnemy* enemy = enemys_[i];
    enemy->MoveBy(dt, timeScale, engineScale);
    if (!start_) return;
    // After MoveBy the row may belong to another enemy or be gone, so it is renewed just when the
    // same enemy still stands there.
    if (i < enemys_.size() && enemys_[i] == enemy) places[i] = enemy->Place();
  }
}

void FightSpaceView::SyncPlaces() {
  // Only the lengths are compared, so a change to a listed enemy that leaves the count alone has
  // to be passed on through EnemyChanged.
  if (places.size() == enemys_.size()) return;
  // The list was changed from outside: the places are taken again.
  places.clear();
  for (FightEnemy* enemy : enemys_) places.push_back(enemy->Place());
  ++placesVersion;
}

const std::vector<FightSpaceView::EnemyAt>& FightSpaceView::EnemyPlaces() {
  SyncPlaces();
  return places;
}

size_t FightSpaceView::IndexOf(FightEnemy* enemy) const {
  // The hint is a guess checked against the list, so an outdated one costs a search and cannot
  // give a wrong row. For an absent enemy the result is enemys_.size().
  const size_t hint = enemy->placeHint;
  if (hint < enemys_.size() && enemys_[hint] == enemy) return hint;
  const auto at = static_cast<size_t>(std::find(enemys_.begin(), enemys_.end(), enemy) - enemys_.begin());
  enemy->placeHint = at;
  return at;
}

void FightSpaceView::RemoveEnemy(FightEnemy* enemy) {
  const size_t at = IndexOf(enemy);
  if (at == enemys_.size()) return;
  // Both lists lose the same row. placesVersion does not rise, so a built grid stays in use;
  // EnemiesNear passes over entries whose enemy has died or now has another id.
  if (places.size() == enemys_.size()) places.erase(places.begin() + static_cast<std::ptrdiff_t>(at));
  enemys_.erase(enemys_.begin() + static_cast<std::ptrdiff_t>(at));
}

void FightSpaceView::EnemyChanged(FightEnemy* enemy) {
  const size_t at = IndexOf(enemy);
  // When the lengths differ there is no matching row to renew; the next SyncPlaces takes all
  // places again.
  if (at == enemys_.size() || places.size() != enemys_.size()) return;
  places[at] = enemy->Place();
}

void FightSpaceView::BuildGrid() {
  SyncPlaces();
  // Noted after SyncPlaces, which can itself raise the version.
  gridVersion = placesVersion;
  gridEntries.clear();
  gridMaxRadius = 0;
  if (places.empty()) {
    gridCols = gridRows = 0;
    gridStart.assign(1, 0);
    return;
  }
  float minX = places[0].xy.x, maxX = minX, minY = places[0].xy.y, maxY = minY;
  for (const EnemyAt& p : places) {
    minX = std::min(minX, p.xy.x);
    maxX = std::max(maxX, p.xy.x);
    minY = std::min(minY, p.xy.y);
    maxY = std::max(maxY, p.xy.y);
    gridMaxRadius = std::max(gridMaxRadius, p.radius);
  }
  // Cells about an enemy wide, at most 256 a side.
  constexpr float kMaxCells = 256;
  // With a largest radius of 30 and a width of 1000, the cell is 60 wide and 1000 / 60 gives 17
  // columns. The floor of 16 avoids a division by zero when the enemies stand on one point and
  // have no radius.
  gridCell = std::max({2.0f * static_cast<float>(gridMaxRadius), 16.0f, (maxX - minX) / kMaxCells,
                       (maxY - minY) / kMaxCells});
  gridX = minX;
  gridY = minY;
  gridCols = static_cast<int32_t>((maxX - minX) / gridCell) + 1;
  gridRows = static_cast<int32_t>((maxY - minY) / gridCell) + 1;
  auto cellOf = [this](engine::Vector2 xy) {
    const auto cx = std::clamp(static_cast<int32_t>((xy.x - gridX) / gridCell), 0, gridCols - 1);
    const auto cy = std::clamp(static_cast<int32_t>((xy.y - gridY) / gridCell), 0, gridRows - 1);
    return static_cast<size_t>(cy) * static_cast<size_t>(gridCols) + static_cast<size_t>(cx);
  };
  gridStart.assign(static_cast<size_t>(gridCols) * static_cast<size_t>(gridRows) + 1, 0);
  // Counts go one cell further on, so the running sum turns them into starts: cells with 2, 0 and
  // 1 enemies give 0, 2, 0, 1 and then 0, 2, 2, 3. Cell c owns the entries from gridStart[c] up
  // to, but not including, gridStart[c + 1].
  for (const EnemyAt& p : places) ++gridStart[cellOf(p.xy) + 1];
  for (size_t c = 1; c < gridStart.size(); ++c) gridStart[c] += gridStart[c - 1];
  gridEntries.resize(places.size());
  std::vector<uint32_t>& fill = gridFill;
  // A working copy of the starts that moves on as entries are placed; gridStart itself must stay
  // intact for the lookups.
  fill.assign(gridStart.begin(), gridStart.end() - 1);
  for (size_t i = 0; i < places.size(); ++i)
    gridEntries[fill[cellOf(places[i].xy)]++] = {enemys_[i], places[i].id, places[i].xy, places[i].radius};
}

void FightSpaceView::EnemiesNear(engine::Vector2 at, float reach, std::vector<FightEnemy*>& out) {
  out.clear();
  SyncPlaces();
  // The first search after a change scans the places directly, and a second one at the same
  // version builds the grid that later ones share. A single search in a step therefore does not
  // pay for a grid.
  if (gridVersion != placesVersion && scannedVersion != placesVersion) {
    scannedVersion = placesVersion;
    nearScanned.clear();
    for (size_t i = 0; i < places.size(); ++i) {
      const EnemyAt& p = places[i];
      // The enemy's radius is added to the reach, so an enemy counts as soon as its edge is
      // touched.
      if (battle::CompareLength(battle::SquaredDistance(at, p.xy), reach + static_cast<float>(p.radius)) > 0) continue;
      if (enemys_[i]->id() != p.id || enemys_[i]->die()) continue;  // as the grid passes over them
      nearScanned.emplace_back(p.id, enemys_[i]);
    }
    // Sorted by id like the grid's result, so callers get the same order from either way.
    std::sort(nearScanned.begin(), nearScanned.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& found : nearScanned) out.push_back(found.second);
    return;
  }
  if (gridVersion != placesVersion) BuildGrid();
  if (gridEntries.empty()) return;
  // Entries are filed by their centre, so the search widens by the largest radius. With reach 100
  // and radius 30 the span is 131, which covers an enemy 128 away whose edge is within reach. The
  // extra 1 is a margin for rounding.
  const float span = reach + static_cast<float>(gridMaxRadius) + 1;
  auto cell = [this](float v, float origin, int32_t count) {
    // Clamped while still a float, so a far point cannot overflow the cast. A range wholly left of
    // the grid ends at -1 while x0 is 0, and the loop does not run.
    return static_cast<int32_t>(std::clamp(std::floor((v - origin) / gridCell), -1.0f, static_cast<float>(count)));
  };
  const int32_t x0 = std::max(cell(at.x - span, gridX, gridCols), 0);
  const int32_t x1 = std::min(cell(at.x + span, gridX, gridCols), gridCols - 1);
  const int32_t y0 = std::max(cell(at.y - span, gridY, gridRows), 0);
  const int32_t y1 = std::min(cell(at.y + span, gridY, gridRows), gridRows - 1);
  nearFound.clear();
  for (int32_t cy = y0; cy <= y1; ++cy) {
    const size_t row = static_cast<size_t>(cy) * static_cast<size_t>(gridCols);
    for (int32_t cx = x0; cx <= x1; ++cx) {
      const size_t c = row + static_cast<size_t>(cx);
      for (uint32_t k = gridStart[c]; k < gridStart[c + 1]; ++k) {
        const GridEntry& e = gridEntries[k];
        if (battle::CompareLength(battle::SquaredDistance(at, e.xy), reach + static_cast<float>(e.radius)) > 0) continue;
        if (e.enemy->id() != e.id || e.enemy->die()) continue;  // died since (its object may live again)
        nearFound.push_back(&e);
      }
    }
  }
  // Ids rise in spawn order, which is the order of the live list.
  std::sort(nearFound.begin(), nearFound.end(), [](const GridEntry* a, const GridEntry* b) { return a->id < b->id; });
  for (const GridEntry* e : nearFound) out.push_back(e->enemy);
}

void FightSpaceView::FireBatteries(float dt) {
  for (size_t i = batterys.size(); i-- > 0;) {
    FightBatteryView* slot = batterys[i];
    Hero* hero = slot->hero();
    // Attack gets the step for an occupied slot, and the target search runs just when it returns
    // true.
    if (hero == nullptr || !slot->Attack(dt)) continue;
    static const std::string kNoPlayer;
    const std::string& player = roleModel != nullptr ? roleModel->GetPlayerId() : kNoPlayer;
    // The places are fetched anew for each slot, because an earlier slot's shot may have changed
    // the lists.
    if (FightEnemy* target = slot->FindTarget(enemys_, EnemyPlaces(), hero->GetAttackType(player))) slot->Fire(target);
  }
}

void FightSpaceView::Explode(engine::Vector2 at) {
  if (space == nullptr) return;
  auto* boom = GetGComponent<ui::Component>(space, kPackage, kBoomComponent);
  if (boom == nullptr) return;
  boom->SetXY(at);
  // The use number tells apart two explosions that share one reused object. If use 5 was cleared
  // and the object now serves use 9, the callback of 5 finds no match and leaves it alone.
  const uint64_t use = ++boomUses;
  // Entered before the transition starts, because done looks for the entry and runs at once when
  // there is no transition.
  booms.emplace_back(boom, use);
  auto first = boom->numChildren() > 0 ? std::dynamic_pointer_cast<ui::Component>(boom->GetChildAt(0)) : nullptr;
  auto transition = first ? first->GetTransitionAt(0) : nullptr;
  // Holds the field weakly, since the transition may end after the field is gone.
  auto done = [weak = weak_from_this(), boom, use] {
    auto self = weak.lock();
    if (!self) return;
    auto& list = static_cast<FightSpaceView&>(*self).booms;
    auto it = std::find(list.begin(), list.end(), std::pair<ui::Object*, uint64_t>{boom, use});
    if (it == list.end()) return;  // already back with the field's clearing
    list.erase(it);
    PutGComponet(boom);
  };
  if (transition) transition->Play(done);
  else done();
}

// ---- the end ----

void FightSpaceView::GameOver(bool win) {
  if (selectType_ == SelectType::选择挂机英雄) return;
  if (reporting_) return;  // the battle already ended; its report is on its way
  start_ = false;
  // This mode counts as won however it ends, so running out of time also leads to a report.
  if (selectType_ == SelectType::钻石本) win = true;
  // Fixes the closing squad and the counters in the form that the report and the result screen
  // read.
  EndGetInfo();
  Exit();
  // A loss goes straight to the result screen, with no request and no items.
  if (!win) {
    FightSettlementView::ShowView(false, selectType_, std::nullopt, this);
    return;
  }
  async::Spawn(Report(), "battle report");
}

async::Task<void> FightSpaceView::Report() {
  // The field can be destroyed during either wait, so after each one this pointer is tested before
  // a member is touched.
  const auto weak = weak_from_this();
  reporting_ = true;
  // The early returns let go of the input through the destructor.
  InputHold hold;
  co_await async::Delay(0.5);
  if (weak.expired()) co_return;
  const std::optional<std::string> data = GetCheckData().Encrypt();
  Result result;
  // When Encrypt gives nothing, no request is sent and the default Result goes through the same
  // test as an answer.
  if (data) result = co_await Send(*data);
  // A strong reference from here on keeps the field alive for the rest of the coroutine.
  auto self = weak.lock();
  if (!self) co_return;
  // Input has to be back before a dialog or the result screen opens, or its buttons could not be
  // pressed.
  hold.Release();
  // Cleared before ShowFailure, because a retry goes through GameOver, which returns while this is
  // set.
  reporting_ = false;
  if (!result.IsOk()) {
    // A report sent before a log-out offers the next player nothing.
    if (result.code != StatusCode::SessionEnded) ShowFailure(result.message);
    co_return;
  }
  if (!result.items.empty()) AudioManager::PlayEffect("领取", 1);
  FightSettlementView::ShowView(true, selectType_, result.items, this);
  HeroView::OnHeroesChange(result.GetChange(GameEvent::heroesChange));
}

async::Task<Result> FightSpaceView::Send(const std::string& data) {
  switch (selectType_) {
    case SelectType::关卡:
      // The stage fought is the one after the player's number: with 12 on record, 13 is sent.
      co_return co_await RoleController::FightNumber(roleModel != nullptr ? roleModel->main().number + 1 : 0, data);
    case SelectType::钻石本:
      co_return co_await RoleController::FightDia(10001, data);
    case SelectType::宝石本:
      co_return co_await RoleController::FightGem(FightGemView::number(), data);
    case SelectType::碎片本:
      co_return co_await RoleController::FightCard(FightCardView::number(), data);
    default:
      break;
  }
  co_return Result();
}

void FightSpaceView::ShowFailure(const std::string& message) {
  ConfirmView* dialog = ConfirmView::ShowView();
  if (dialog == nullptr) return;
  // The message is escaped because it is placed inside rich text, where its own brackets would be
  // read as markup.
  dialog->SetTitle("出错了")
      ->SetDesc("出错了，请尝试重新连接\n" + StringExtension::Red(ui::RichText::Escape(message)))
      ->SetCancelTitle("退出")
      ->SetConfirmTitle("重试")
      ->SetCancelAction([] { UIManager::PopView("Main", true); })
      ->SetConfirmAction([weak = weak_from_this()] {
        // A retry passes through GameOver again. EndGetInfo overwrites its results from the same
        // counters, so repeating it does not count anything twice.
        if (auto self = weak.lock()) static_cast<FightSpaceView&>(*self).GameOver(true);
      });
}

// ---- the fragment preview ----

void FightSpaceView::CreateMonster() {
  if (config == nullptr) {
    Log("no stage to preview");
    return;
  }
  // Paths are drawn from a copy without putting them back, so no path is drawn twice. The drawn
  // order is stored in tempPaths, from which Spawn later serves the real enemies.
  cardPaths = paths;
  tempPaths.emplace();
  for (const SysNumberData& row : config->data) {
    for (int32_t n = 0; n < row.num; ++n) {
      if (cardPaths->empty()) {
        Log("stage " + std::to_string(config->number) + " has more enemies than the field has paths");
        return;
      }
      const size_t index = ListExtension::RandomIndex(cardPaths->size());
      tempPaths->push_back(std::move((*cardPaths)[index]));
      cardPaths->erase(cardPaths->begin() + static_cast<std::ptrdiff_t>(index));
      // Preview enemies are not entered in enemys_, so OnFrame does not move them; Enter clears
      // them from the field with the other children.
      auto* enemy = GetGComponentAndBindComponent<ui::Component, FightEnemy>(
          space, kPackage, kEnemyComponent + std::to_string(row.size), "", false);
      // The path was moved into tempPaths above, so its last entry is this enemy's.
      if (enemy != nullptr) enemy->SetInfo(row.hp, static_cast<float>(row.mov), row.size, tempPaths->back())->Fresh();
    }
  }
}

// ---- statistics ----

bool FightSpaceView::Counting() const { return selectType_ != SelectType::选择挂机英雄; }

BatteryStatis* FightSpaceView::FindStatis(int32_t id) {
  auto it = std::find_if(statis.begin(), statis.end(), [id](const BatteryStatis& s) { return s.id == id; });
  return it != statis.end() ? &*it : nullptr;
}

// A linear search in a list of pairs, which keeps the values in the order they first appeared.
template <class K>
void FightSpaceView::Count(Counts<K>& counts, K key) {
  auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == key; });
  if (it != counts.end()) it->second += 1;
  else counts.emplace_back(key, 1);
}

// Writes value and count in turn: 100 seen 3 times and 250 seen once become 100, 3, 250, 1.
template <class K, class V>
std::vector<V> FightSpaceView::Flatten(const Counts<K>& counts) {
  std::vector<V> out;
  out.reserve(counts.size() * 2);
  for (const auto& [value, number] : counts) {
    out.push_back(static_cast<V>(value));
    out.push_back(static_cast<V>(number));
  }
  return out;
}

std::vector<BatteryInfo> FightSpaceView::SquadInfo() const {
  std::vector<BatteryInfo> out;
  if (roleModel == nullptr) return out;
  // Empty places and heroes the model does not hold are left out, so the result can be shorter
  // than the squad and its index is not a squad place.
  for (int32_t id : heroesIds)
    if (const Hero* hero = id != 0 ? roleModel->GetHero(id) : nullptr) out.push_back(BatteryInfo::Of(*hero));
  return out;
}

void FightSpaceView::StartGetInfo() {
  if (!Counting()) return;
  hpNums.clear();
  sizeNums.clear();
  moveNums.clear();
  enemyInfo = EnemyInfo();
  statis.clear();
  infos1 = SquadInfo();
  for (const BatteryInfo& info : infos1) {
    // An id that occurs twice in the squad shares one row, so FindStatis has a single target.
    if (BatteryStatis* known = FindStatis(info.id)) *known = BatteryStatis{.id = info.id};
    else statis.push_back(BatteryStatis{.id = info.id});
  }
}

void FightSpaceView::EndGetInfo() {
  if (!Counting()) return;
  infos2 = SquadInfo();
  statisList = statis;
  // Assigned rather than appended, which is what makes a second call harmless.
  enemyInfo.hps = Flatten<int32_t, int32_t>(hpNums);
  enemyInfo.sis = Flatten<int32_t, int32_t>(sizeNums);
  enemyInfo.movs = Flatten<double, double>(moveNums);
}

void FightSpaceView::StaticEnemyInfo(int32_t hp, int32_t size, double mov) {
  if (!Counting()) return;
  Count(hpNums, hp);
  Count(sizeNums, size);
  Count(moveNums, mov);
}

void FightSpaceView::StaticDamage(int32_t id, int32_t damage) {
  if (!Counting()) return;
  // Rows exist for the heroes of the opening squad; damage from another id is not counted.
  if (BatteryStatis* s = FindStatis(id)) {
    s->nums += 1;
    s->dams += damage;
  }
}

void FightSpaceView::StaticEffect(int32_t id, int32_t type, double duration) {
  if (!Counting()) return;
  BatteryStatis* s = FindStatis(id);
  if (s == nullptr) return;
  // Freezes and slows have separate counters and duration sums; another effect type changes
  // nothing.
  if (type == FightEnemy::kFreeze) {
    s->nums2 += 1;
    s->dus2 += duration;
  } else if (type == FightEnemy::kSlow) {
    s->nums1 += 1;
    s->dus1 += duration;
  }
}

void FightSpaceView::StaticEnemyNum() {
  if (Counting()) enemyInfo.nums += 1;
}

CheckData FightSpaceView::GetCheckData() const {
  // EndGetInfo has to run first, as it fills the closing squad, the final rows and the flattened
  // enemy lists. gameTime still holds the battle's last frame, because Enter is what resets it.
  CheckData data;
  data.i1 = infos1;
  data.i2 = infos2;
  data.list = statisList;
  data.info = enemyInfo;
  data.gameTime = gameTime;
  return data;
}
