#pragma once
// The stage battle ("FightNumber" of "Main"): the next stage after the last one passed.
#include <cstdint>
#include <optional>
#include <vector>

#include "battle/FightChallengeView.h"

class FightNumberView : public FightChallengeView {
 public:
  TORVESSA_REFLECT(FightNumberView, FightChallengeView)

  // The turrets just placed by the hero picker, whose range circles show once.
  static inline std::optional<std::vector<int32_t>> upNewIds;

  static FightNumberView* ShowView();

  FightNumberView();
  const SysNumber* Stage() const override;

 protected:
  std::optional<std::vector<int32_t>>& UpNewIds() override { return upNewIds; }
  std::optional<std::string> TitleText(const SysNumber& stage) const override;
};
