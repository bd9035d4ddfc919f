#pragma once
// The small popup of "Common" beside an inlaid gem: upgrade (answer 2) or unload (answer 1).
// One instance, made on first use and reused.
#include <functional>

#include "view/PopupView.h"
#include "view/UIComponent.h"

namespace ui {
class Object;
}

class HeroGemHandleView : public UIComponent {
 public:
  TORVESSA_REFLECT(HeroGemHandleView, UIComponent)

  static constexpr int kUpLevel = 2;
  static constexpr int kUnload = 1;

  static inline PopupInstance<HeroGemHandleView> classView;
  // Runs at most once per showing.
  static inline std::function<void(int)> callback;

  // Stores the callback and shows the popup below the tapped object.
  static HeroGemHandleView* ShowView(ui::Object* item, std::function<void(int)> cb);
  static void ResetForTests();

  // Sorting order and the two answers.
  void SetView(ui::Component* component) override;

  ui::Button* upLevelGemBtn = nullptr;
  ui::Button* unloadGemBtn = nullptr;

 private:
  void Answer(int answer);
};
