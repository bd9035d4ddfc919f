#pragma once
// The common part of the three rank screens: tabs that each request one list type, the
// virtual list of the rows that arrive as a change event, the return to the previous tab when
// a request fails, and the record of the ranks whose rows have played their entry animation.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameEvent.h"
#include "platform/async/task.h"
#include "view/UIComponent.h"

class RankRow;
class Result;

namespace ui {
class Button;
class Controller;
class List;
}  // namespace ui

class RankBoard : public UIComponent {
 public:
  TORVESSA_REFLECT(RankBoard, UIComponent)
  using Json = nlohmann::ordered_json;

  // Rows above this rank show SysGlobal.maxRank followed by "+".
  static std::string RankText(int32_t rank);
  // Ranks 1 to 3 have their own colour page; the others page 0.
  static int ColorPage(int32_t rank);
  // A member of an entry as text ("" when missing or null) and as a number (0 likewise).
  static std::string Text(const Json& entry, std::string_view key);
  static int32_t Int(const Json& entry, std::string_view key);

  ui::Controller* viewCtr = nullptr;  // tab page: type - 1
  ui::Button* rank1Btn = nullptr;
  ui::Button* rank2Btn = nullptr;
  ui::Button* rank3Btn = nullptr;
  ui::Button* backBtn = nullptr;
  ui::List* list = nullptr;
  int32_t currentType = 1;             // survives between showings
  std::map<int32_t, bool> actionDict;  // ranks whose row has played its entry animation
  Json rankList;

  // True, and the rank recorded, when its row has not animated since the last clear.
  bool IsDoActionAndDo(int32_t rank);

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

 protected:
  struct Tab {
    ui::Button* button;
    int32_t type;
  };
  virtual std::vector<Tab> Tabs() const = 0;
  virtual GameEvent ListEvent() const = 0;
  virtual async::Task<Result> Fetch(int32_t type) const = 0;
  // The row object of a list cell.
  virtual RankRow* RowOf(ui::Component* cell) = 0;
  // Before each request (the rank list forgets the player's own rank).
  virtual void BeforeRequest() {}
  // Draws the kept data again after a failed request.
  virtual void Redraw();

  async::Task<void> Request(int32_t type, bool check, int32_t back);
  void OnListChange(const Json& data);

 private:
  void RenderRow(int index, ui::Component* cell);
};
