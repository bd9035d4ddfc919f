/*
 * Gathers a turret's values, writes the battle record as JSON and encrypts that text.
 * CheckData::Encrypt gets the key from BattleReportKey first and gives up without one. The key is
 * shared state behind OwnKey, which stays filled until SetForTests replaces it or Reset clears it.
 */
#include "battle/CheckData.h"

#include <charconv>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "core/Loader.h"
#include "core/StringExtension.h"
#include "data/Hero.h"
#include "data/SysGem.h"
#include "platform/engine/json.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"

namespace {

using Json = nlohmann::ordered_json;

// A float as the double of its shortest decimal text, so that 16.7f is written 16.7.
double Shortest(float value) {
  char text[32];
  // to_chars writes no terminator, so one byte is held back for the one strtod needs. Widening
  // 16.7f directly would give about 16.70000076, and the JSON would show those digits.
  const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
  *end = '\0';
  return std::strtod(text, nullptr);
}

Json ToJson(const BatteryInfo& b) {
  return Json{{"id", b.id},   {"dam", b.dam}, {"spe", b.spe}, {"ran", b.ran},
              {"pr1", b.pr1}, {"du1", b.du1}, {"pr2", b.pr2}, {"du2", b.du2}};
}

Json ToJson(const BatteryStatis& s) {
  return Json{{"id", s.id},       {"nums", s.nums},   {"dams", s.dams}, {"nums1", s.nums1},
              {"nums2", s.nums2}, {"dus1", s.dus1}, {"dus2", s.dus2}};
}

Json ToJson(const EnemyInfo& e) {
  return Json{{"nums", e.nums}, {"hps", e.hps}, {"sis", e.sis}, {"movs", e.movs}};
}

template <class T>
Json Array(const std::vector<T>& items) {
  // Made an array from the start, so an empty list is written as [] and not as null.
  Json out = Json::array();
  for (const T& item : items) out.push_back(ToJson(item));
  return out;
}

std::optional<std::string>& OwnKey() {
  static std::optional<std::string> key;
  return key;
}

std::optional<std::string> ReadKey() {
  auto asset = Loader::LoadAsset<engine::TextAsset>("Secrets");
  if (!asset) {
    engine::Log::Error("Battle report: the secrets settings \"Secrets\" are missing");
    return std::nullopt;
  }
  const auto json = engine::ParseJson<nlohmann::json>(asset->text());
  const auto* key = json.is_object() && json.contains("battleReportKey") ? &json["battleReportKey"] : nullptr;
  // The size is in bytes; 32 is the key length of AES-256.
  if (!key || !key->is_string() || key->get_ref<const std::string&>().size() != 32) {
    engine::Log::Error("Battle report: the secrets settings hold no 32-character \"battleReportKey\"");
    return std::nullopt;
  }
  return key->get<std::string>();
}

}  // namespace

BatteryInfo BatteryInfo::Of(const Hero& hero) {
  BatteryInfo info{.id = hero.id, .dam = hero.GetDamage(), .spe = hero.GetSpeed(), .ran = hero.GetRange()};
  for (int32_t hole : hero.gems) {
    if (hole == Hero::kHoleLocked || hole == Hero::kHoleEmpty) continue;
    const SysGem* gem = SysGemController::GetBySysId(hole);
    if (gem == nullptr) continue;
    // Gems of a type other than 1 or 2 leave the values untouched.
    if (gem->type == 1) {
      info.pr1 = gem->skillPro;
      info.du1 = gem->duration;
    } else if (gem->type == 2) {
      info.pr2 = gem->skillPro;
      info.du2 = gem->duration;
    }
  }
  return info;
}

// Inside this member the name ToJson hides the free functions, hence the `::` for `info`; Array
// lies outside the class and finds them by itself.
Json CheckData::ToJson() const {
  return Json{{"i1", Array(i1)},
              {"i2", Array(i2)},
              {"list", Array(list)},
              {"info", ::ToJson(info)},
              {"gameTime", Shortest(gameTime)}};
}

std::optional<std::string> CheckData::Encrypt() const {
  const auto key = BattleReportKey::Get();
  if (!key) return std::nullopt;
  return StringExtension::AesEncrypt(ToJson().dump(), *key);
}

std::optional<std::string> BattleReportKey::Get() {
  // A failed read leaves OwnKey empty, so the next call reads, and logs, again.
  if (!OwnKey()) OwnKey() = ReadKey();
  return OwnKey();
}

void BattleReportKey::SetForTests(std::string key) { OwnKey() = std::move(key); }

void BattleReportKey::Reset() { OwnKey().reset(); }
