/*
 * Reads one SDK's settings from the secrets asset, all or nothing: it walks down to the SDK's
 * object, then copies out the requested texts. The asset is loaded and parsed on each call, with
 * nothing kept between calls.
 */
#include "account/ChannelSdkSettings.h"

#include <nlohmann/json.hpp>

#include "core/Loader.h"
#include "platform/engine/json.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"

std::optional<std::vector<std::string>> ChannelSdkSettings::Get(std::string_view sdk,
                                                                std::initializer_list<std::string_view> members) {
  const std::string where = "Secrets settings: channelSdk." + std::string(sdk);
  auto asset = Loader::LoadAsset<engine::TextAsset>("Secrets");
  if (!asset) {
    engine::Log::Error("Secrets settings: the asset \"Secrets\" is missing");
    return std::nullopt;
  }
  const auto json = engine::ParseJson<nlohmann::json>(asset->text());
  // Points into json and is therefore valid only inside this function; the values returned are
  // copies.
  const nlohmann::json* settings = nullptr;
  if (json.is_object())
    if (auto all = json.find("channelSdk"); all != json.end() && all->is_object())
      if (auto it = all->find(std::string(sdk)); it != all->end()) settings = &*it;
  if (settings == nullptr || !settings->is_object()) {
    engine::Log::Error(where + " is missing");
    return std::nullopt;
  }
  std::vector<std::string> values;
  // Callers index the result by request order: asking for "appId", "appKey" puts the key at index
  // 1. A single bad member discards the values already collected, so a returned list has one entry
  // per request. An empty text is accepted.
  for (std::string_view member : members) {
    auto it = settings->find(std::string(member));
    if (it == settings->end() || !it->is_string()) {
      engine::Log::Error(where + " has no text \"" + std::string(member) + "\"");
      return std::nullopt;
    }
    values.push_back(it->get<std::string>());
  }
  return values;
}
