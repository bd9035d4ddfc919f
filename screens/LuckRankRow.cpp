/*
 * Connects a rank row's look button to the draw record popup.
 */
#include "screens/LuckRankRow.h"

#include "core/JsonDataExtension.h"
#include "core/ReflectFields.h"
#include "platform/ui/ui.h"
#include "screens/LuckRankLookView.h"

TORVESSA_FIELDS(LuckRankRow, lookBtn)

LuckRankRow::LuckRankRow(std::string screenName) : RankRow("r", std::move(screenName)) {}

void LuckRankRow::OnCreate() {
  RankRow::OnCreate();
  if (lookBtn == nullptr) return;
  lookBtn->onClick.Add([this](ui::InputEvent&) {
    // Read at the tap, so the row's current info counts; without a record the popup opens empty.
    const Json* record = JsonDataExtension::GetValue(info, "rs");
    LuckRankLookView::ShowView(lookBtn, record != nullptr ? *record : Json::array());
  });
}
