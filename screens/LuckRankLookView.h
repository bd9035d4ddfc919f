#pragma once
// The popup of "Common" with one player's draw record, opened from a luck or unluck rank row
// above the tapped button and centred horizontally. One instance, made on first use.
#include <vector>

#include <nlohmann/json.hpp>

#include "data/Role.h"
#include "view/PopupView.h"

namespace ui {
class List;
class Object;
}  // namespace ui

class LuckRankLookView : public UIComponent {
 public:
  TORVESSA_REFLECT(LuckRankLookView, UIComponent)
  using Json = nlohmann::ordered_json;

  // The one instance; empty until first use.
  static inline PopupInstance<LuckRankLookView> classView;
  // The record shown: objects {"t" type, "i" id, "n" count, "s" turned into fragments}.
  static inline Json datas = Json::array();

  // Keeps the record (anything but an array counts as an empty record) and shows the popup.
  static void ShowView(ui::Object* item, const Json& info);

  ui::List* lookList = nullptr;
  std::vector<LuckyDrawItem> result;

  void SetView(ui::Component* component) override;
  void OnActivate() override;

  static void ResetForTests();

 private:
  void RenderCell(int index, ui::Component* cell);
};
