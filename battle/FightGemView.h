#pragma once
// The gem battle ("FightGem" of "Main") on the stage chosen in the gem battle list.
#include <cstdint>
#include <optional>
#include <vector>

#include "battle/FightChallengeView.h"

class FightGemView : public FightChallengeView {
 public:
  TORVESSA_REFLECT(FightGemView, FightChallengeView)

  static inline std::optional<std::vector<int32_t>> upNewIds;

  // The stage to fight, set by ShowView.
  static int32_t number() { return number_; }
  static FightGemView* ShowView(int32_t n);
  static void ResetForTests();

  FightGemView();
  const SysNumber* Stage() const override;

 protected:
  std::optional<std::vector<int32_t>>& UpNewIds() override { return upNewIds; }

 private:
  static inline int32_t number_ = 0;
};
