#pragma once
// The diamond battle ("FightDia" of "Main"): stage 10001 with daily attempts, their reset by
// advert or voucher, and the claim of the reward of the day's best damage.
#include <cstdint>
#include <optional>
#include <vector>

#include "battle/FightChallengeView.h"
#include "platform/async/task.h"

class FightDiaView : public FightChallengeView {
 public:
  TORVESSA_REFLECT(FightDiaView, FightChallengeView)

  static inline std::optional<std::vector<int32_t>> upNewIds;
  static constexpr int32_t kStage = 10001;

  static FightDiaView* ShowView();

  FightDiaView();
  const SysNumber* Stage() const override;

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

  ui::Button* resetBtn = nullptr;
  ui::Button* getBtn = nullptr;
  ui::Object* getPoint = nullptr;  // the child "redPoint" of getBtn

  // The fight and reset buttons by the day's attempts (nothing while a battle runs).
  void FreshButtons();

 protected:
  std::optional<std::vector<int32_t>>& UpNewIds() override { return upNewIds; }
  std::optional<std::string> TitleText(const SysNumber&) const override { return std::nullopt; }
  std::optional<std::string> WaveText(const SysNumber& stage) const override;
  void ShowButtons() override;
  void OnStarted() override;

 private:
  void OnRoleChange(const nlohmann::ordered_json& change);
  void OnReset();
  void OnGet();
  async::Task<void> ResetAttempts(bool makeUp);
  static async::Task<void> GetReward();
};
