#pragma once
// The channel SDKs' settings (ids, keys, passwords), read from the secrets settings: the text
// asset "Secrets", member "channelSdk", one object per SDK. Values are never logged.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ChannelSdkSettings {
 public:
  ChannelSdkSettings() = delete;

  // The text members of "channelSdk.<sdk>" in the order asked; nullopt (logged) when the
  // asset, the SDK's object or one of the members is missing or not a text.
  static std::optional<std::vector<std::string>> Get(std::string_view sdk,
                                                     std::initializer_list<std::string_view> members);
};
