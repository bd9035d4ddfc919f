/*
 * Adds the player's own row to the shared rank board. The base handles the list, while
 * OnMyRankChange fills the own row from a second event. It keeps the data together with the id of
 * its player, so that Redraw can show it again after a failed request.
 */
#include "screens/RankView.h"

#include <array>

#include "core/EventCenter.h"
#include "core/GameModel.h"
#include "core/ReflectFields.h"
#include "data/RoleModel.h"
#include "data/SysGlobal.h"
#include "net/RankController.h"
#include "platform/ui/ui.h"
#include "screens/RankItem.h"

TORVESSA_FIELDS(RankView, colorCtr, titleViewCtr, titleCom, myBtn, rank, num, typeText)

namespace {

// The own row's label by tab (1 to 3).
constexpr std::array<const char*, 3> kTypeTexts = {"关卡数：", "伤害：", "十连数："};

}  // namespace

RankView* RankView::ShowView() { return UIManager::PushView<RankView>("Main", "Rank"); }

void RankView::OnCreate() {
  AutoBindGObject(this, titleCom);
  RankBoard::OnCreate();
  if (myBtn != nullptr) myBtn->onClick.Add([this](ui::InputEvent&) { ScrollToMyRow(); });
}

void RankView::OnActivate() {
  // The listener and the reset of the own row come before the base activation, because that one
  // starts the request.
  EventCenter::AddListener(GameEvent::myRankChange, EventCenter::Method(this, &RankView::OnMyRankChange));
  myRank = kNotRanked;
  // The screen outlives a log-out: another player's own row is not drawn, not even again
  // after a failed request.
  if (myDataPlayer_ != PlayerId()) OnMyRankChange(Json());
  RankBoard::OnActivate();
}

void RankView::OnDeactivate() {
  RankBoard::OnDeactivate();
  EventCenter::RemoveListener(GameEvent::myRankChange, EventCenter::Method(this, &RankView::OnMyRankChange));
}

std::vector<RankBoard::Tab> RankView::Tabs() const {
  // The enum values serve as tab types, and the page and label lookups subtract 1 from them, so
  // they have to run from 1 to 3.
  return {{rank1Btn, static_cast<int32_t>(RankType::Number)},
          {rank2Btn, static_cast<int32_t>(RankType::DiaDam)},
          {rank3Btn, static_cast<int32_t>(RankType::Dia10)}};
}

async::Task<Result> RankView::Fetch(int32_t type) const { return RankController::GetList(static_cast<RankType>(type)); }

RankRow* RankView::RowOf(ui::Component* cell) { return AddComponent<RankItem>(cell); }

void RankView::Redraw() {
  RankBoard::Redraw();
  // BeforeRequest has reset myRank, and this brings it back from the kept data. Request has
  // already restored currentType, so the label fits the earlier tab again. The copy keeps myData
  // from being assigned from itself.
  OnMyRankChange(Json(myData));
}

std::string RankView::PlayerId() {
  const RoleModel* role = GameModel::Get<RoleModel>();
  return role != nullptr ? role->GetPlayerId() : std::string();
}

void RankView::OnMyRankChange(const Json& data) {
  myData = data;
  myDataPlayer_ = PlayerId();
  // Data without "k" means not ranked: the row then shows maxRank with "+", the value "0" and
  // colour page 0, and myRank becomes 501.
  const bool ranked = data.is_object() && data.contains("k");
  myRank = ranked ? Int(data, "k") : kNotRanked;
  if (rank != nullptr)
    rank->SetText(ranked ? std::to_string(myRank) : std::to_string(SysGlobalController::main().maxRank) + "+");
  if (num != nullptr) num->SetText(ranked ? Text(data, "v") : "0");
  if (colorCtr != nullptr) colorCtr->SetSelectedIndex(ranked ? ColorPage(myRank) : 0);
  // Guards the array index; tab 1 reads element 0.
  if (currentType >= 1 && currentType <= static_cast<int32_t>(kTypeTexts.size())) {
    if (typeText != nullptr) typeText->SetText(kTypeTexts[static_cast<size_t>(currentType - 1)]);
    if (titleViewCtr != nullptr) titleViewCtr->SetSelectedIndex(currentType - 1);
  }
}

void RankView::ScrollToMyRow() {
  // Also true after BeforeRequest, until new own data arrives.
  if (myRank >= kNotRanked) {
    PopTip("暂未上榜!");
    return;
  }
  // Rank 7 scrolls to index 6, which relies on the rows being in rank order without gaps.
  if (list != nullptr) list->ScrollToView(myRank - 1);
}
