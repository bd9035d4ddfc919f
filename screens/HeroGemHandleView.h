#pragma once
// The small popup of "Common" beside an inlaid gem: upgrade (answer 2) or unload (answer 1).
// One instance, made on first use and reused.
#include <functional>
#include <memory>

#include "view/UIComponent.h"

namespace ui {
class Object;
}

class HeroGemHandleView : public UIComponent {
 public:
  TORVESSA_REFLECT(HeroGemHandleView, UIComponent)

  static constexpr int kUpLevel = 2;
  static constexpr int kUnload = 1;

  // The single instance (empty until first use, and after the view framework is torn down).
  static inline std::weak_ptr<HeroGemHandleView> classView;
  // Runs at most once per showing.
  static inline std::function<void(int)> callback;

  // Stores the callback and shows the popup below the tapped object.
  static void ShowView(ui::Object* item, std::function<void(int)> cb);
  static void ResetForTests();

  // Sorting order and the two answers.
  void SetView(ui::Component* component) override;

  ui::Button* upLevelGemBtn = nullptr;
  ui::Button* unloadGemBtn = nullptr;

 private:
  void Answer(int answer);
};
