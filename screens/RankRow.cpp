/*
 * Draws one rank entry into its cell. SetView looks up the owning screen by name, and Fresh reads
 * info through RankBoard's helpers, so info has to be set first.
 */
#include "screens/RankRow.h"

#include "core/ReflectFields.h"
#include "data/RoleModel.h"
#include "data/SysGlobal.h"
#include "platform/ui/ui.h"
#include "screens/RankBoard.h"
#include "view/CommonText.h"

TORVESSA_FIELDS(RankRow, viewCtr, colorCtr, idText, nickNameText, scoreText, rankText, roleModel, t0)

RankRow::RankRow(std::string rankKey, std::string screenName)
    : rank(std::move(rankKey)), screenName_(std::move(screenName)) {}

void RankRow::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  rankView = GetViewClass<RankBoard>(screenName_);
}

RankRow* RankRow::SetInfo(Json entry) {
  info = std::move(entry);
  return this;
}

RankRow* RankRow::Fresh(bool ani) {
  // The member rank is the key to look up, not a number; a missing value gives 0.
  const int32_t r = RankBoard::Int(info, rank);
  if (colorCtr != nullptr) colorCtr->SetSelectedIndex(RankBoard::ColorPage(r));
  if (rankText != nullptr) rankText->SetText(RankBoard::RankText(r));

  const std::string id = RankBoard::Text(info, playerId);
  const bool own = roleModel != nullptr && id == roleModel->GetPlayerId();
  SetOutsideText(idText, id);
  if (viewCtr != nullptr) viewCtr->SetSelectedIndex(own ? 1 : 0);
  std::string name;
  if (own) {
    // The own name comes from the role data, whatever the entry says.
    name = roleModel->main().GetName();
  } else {
    name = RankBoard::Text(info, playerName);
    if (name.empty()) name = "PID" + id;  // no name in the entry
  }
  SetOutsideText(nickNameText, name);
  SetOutsideText(scoreText, RankBoard::Text(info, value));

  // IsDoActionAndDo comes last because it records the rank; asked earlier, it would spend the
  // animation even when nothing can play.
  if (ani && t0 != nullptr && rankView != nullptr && rankView->IsDoActionAndDo(r)) {
    t0->Stop();
    t0->Play();
  }
  return this;
}
