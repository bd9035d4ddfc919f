#pragma once
// What the battle asks of the screens around it (the hero picker, the challenge screens, the
// turret screens and the resource cell), which set these entries when they are made. An empty
// entry is logged where it is needed and the battle goes on without it.
#include <cstdint>
#include <functional>

#include <nlohmann/json_fwd.hpp>

class Hero;
class UIComponent;
enum class SelectType : int32_t;

namespace ui {
class Component;
}

struct FightLinks {
  // The hero picker for a place of a mode's squad (FightSelectHeroView.ShowView).
  static inline std::function<void(SelectType type, int32_t index)> showSelectHero;
  // The stages the gem and fragment screens fight (FightGemView.number, FightCardView.number).
  static inline std::function<int32_t()> gemNumber;
  static inline std::function<int32_t()> cardNumber;
  // A new fragment preview at the fragment screen's next activation (FightCardView.resetPos).
  static inline std::function<void()> resetCardPreview;
  // The turrets won in a battle (HeroView.OnHeroesChange with the answer's change 2001; null
  // when the answer has none).
  static inline std::function<void(const nlohmann::ordered_json* heroes)> heroesChange;
  // A turret card on a component, shown without its buttons (HeroItem: SetInfo, Fresh,
  // HideBtns); the card's controller is made through `owner`.
  static inline std::function<void(UIComponent& owner, ui::Component* card, Hero& hero)> showHeroCard;
  // A resource cell (ResourceItem: SetInfo, Fresh) on a list row.
  static inline std::function<void(UIComponent& owner, ui::Component* cell, int32_t sysId, int32_t num)> showResource;

  static void Reset();
};
