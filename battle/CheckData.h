#pragma once
// The battle check record: the statistics of a won challenge battle that the client sends to
// the game server, written as JSON (members in declaration order, whole numbers as JSON
// integers, float and double as JSON numbers) and encrypted under the battle-report key.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class Hero;

// A squad turret's values.
class BatteryInfo {
 public:
  int32_t id = 0;    // hero id
  int32_t dam = 0;   // damage per hit
  double spe = 0;    // attacks per second
  int32_t ran = 0;   // range
  int32_t pr1 = 0;   // chance of the slow gem, 0 without one
  double du1 = 0;    // duration of the slow gem
  int32_t pr2 = 0;   // chance of the freeze gem
  double du2 = 0;    // duration of the freeze gem

  // The hero's values now; the gem values of its holes in order (the later hole of a kind
  // stands; holes without a gem record are skipped).
  static BatteryInfo Of(const Hero& hero);
};

// What one turret did in the battle.
class BatteryStatis {
 public:
  int32_t id = 0;      // hero id
  int32_t nums = 0;    // damage events
  int64_t dams = 0;    // damage credited, each event in full
  int32_t nums1 = 0;   // slows started
  int32_t nums2 = 0;   // freezes started
  double dus1 = 0;     // nominal durations of those slows
  double dus2 = 0;     // nominal durations of those freezes
};

// The enemies: (value, number spawned with it) pairs, flattened, in first-spawn order.
class EnemyInfo {
 public:
  int32_t nums = 0;              // enemies that died or escaped
  std::vector<int32_t> hps;
  std::vector<int32_t> sis;
  std::vector<double> movs;      // the numbers as doubles
};

class CheckData {
 public:
  std::vector<BatteryInfo> i1;      // the squad when the battle started
  std::vector<BatteryInfo> i2;      // the same turrets when it ended
  std::vector<BatteryStatis> list;  // one per squad turret, in squad order
  EnemyInfo info;
  float gameTime = 0;               // game seconds from start to end

  nlohmann::ordered_json ToJson() const;
  // The JSON text encrypted (AES-256-ECB, PKCS7, Base64) under the battle-report key;
  // nullopt (logged) when there is no usable key.
  std::optional<std::string> Encrypt() const;
};

// The battle-report key, read from the secrets settings (text asset "Secrets", member
// "battleReportKey") on first use and kept. Never logged.
class BattleReportKey {
 public:
  BattleReportKey() = delete;
  // nullopt (logged) when the settings are missing, malformed or lack a 32-character key.
  static std::optional<std::string> Get();
  // Tests: a key of their own in place of the settings.
  static void SetForTests(std::string key);
  static void Reset();
};
