#pragma once
// One row of a rank list: rank, player id, name and value of one JSON entry, coloured for the
// top three, the player's own row marked, and an entry animation played once per rank until
// the owning screen clears its record. The subclasses name the rank key and the screen.
#include <string>

#include <nlohmann/json.hpp>

#include "view/UIComponent.h"

class RankBoard;
class RoleModel;

namespace ui {
class Controller;
class TextField;
class Transition;
}  // namespace ui

class RankRow : public UIComponent {
 public:
  TORVESSA_REFLECT(RankRow, UIComponent)
  using Json = nlohmann::ordered_json;

  // The entry's keys.
  std::string playerId = "i";
  std::string playerName = "n";
  std::string rank;
  std::string value = "v";

  ui::Controller* viewCtr = nullptr;  // 1 on the player's own row
  ui::Controller* colorCtr = nullptr;
  ui::TextField* idText = nullptr;
  ui::TextField* nickNameText = nullptr;
  ui::TextField* scoreText = nullptr;
  ui::TextField* rankText = nullptr;
  Json info;
  RoleModel* roleModel = nullptr;
  ui::Transition* t0 = nullptr;
  RankBoard* rankView = nullptr;

  void SetView(ui::Component* component) override;
  RankRow* SetInfo(Json entry);
  // Draws info; with ani the entry animation plays when the screen has not played it for
  // this rank yet.
  RankRow* Fresh(bool ani);

 protected:
  RankRow(std::string rankKey, std::string screenName);

 private:
  std::string screenName_;
};
