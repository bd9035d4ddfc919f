#pragma once
// The fragment battle ("FightCard" of "Main") on the stage chosen in the fragment battle list.
// Before the battle the field previews the stage's enemies on the paths they will take; a new
// preview is made each time the screen is pushed and after each result screen.
#include <cstdint>
#include <optional>
#include <vector>

#include "battle/FightChallengeView.h"

class FightCardView : public FightChallengeView {
 public:
  TORVESSA_REFLECT(FightCardView, FightChallengeView)

  static inline std::optional<std::vector<int32_t>> upNewIds;
  // Make a new enemy preview at the next activation.
  static inline bool resetPos = false;

  static int32_t number() { return number_; }
  static FightCardView* ShowView(int32_t n);
  static void ResetForTests();

  FightCardView();
  const SysNumber* Stage() const override;

  void OnActivate() override;

 protected:
  std::optional<std::vector<int32_t>>& UpNewIds() override { return upNewIds; }
  std::optional<std::string> WaveText(const SysNumber&) const override { return std::nullopt; }

 private:
  static inline int32_t number_ = 0;
};
