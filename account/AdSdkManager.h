#pragma once
// The rewarded-video manager. For now only its entry point for the advert networks' weights,
// which keeps the last pair it was given.
#include <cstdint>
#include <optional>
#include <utility>

class AdSdkManager {
 public:
  // The two advert networks' shares as the server sent them.
  static void SetAdNum(int32_t csj, int32_t ylh);
  // The last pair passed to SetAdNum, if any.
  static std::optional<std::pair<int32_t, int32_t>> adNum();

  static void ResetForTests();
};
