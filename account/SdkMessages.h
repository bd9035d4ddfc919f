#pragma once
// The messages that the maker's Android layer sends to the game as JSON texts, and the codes
// they carry.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Reflect.h"

enum class SdkEvent : int32_t { UserEvent = 1, AdEvent = 3 };

enum class UserEvent : int32_t {
  LoginSucc = 1,
  LoginFail = 2,
  LoginCancel = 3,
  LogoutSucc = 11,
  LogoutFail = 12,
  LoginGameCenterSucc = 101,
  LoginGameCenterFail = 102,
};

// The argument of the Java login.
enum class LoginType : int32_t { None = 0, QQLogin = 1, WeChat = 2 };

enum class AdEvent : int32_t {
  InitSucc = 1,
  InitFail = 2,
  InitVideoSucc = 11,
  InitVideoFail = 12,
  VideoLoading = 13,
  VideoLoaded = 14,
  VideoShowSucc = 15,
  VideoShowFail = 16,
  VideoRewardSucc = 17,
  VideoRewardFail = 18,
  InitBannerSucc = 21,
  InitBannerFail = 22,
  BannerLoading = 23,
  BannerLoaded = 24,
  BannerShowSucc = 25,
  BannerShowFail = 26,
  BannerClose = 27,
  InitPlaqueSucc = 31,
  InitPlaqueFail = 32,
  PlaqueLoading = 33,
  PlaqueLoaded = 34,
  PlaqueShowSucc = 35,
  PlaqueShowFail = 36,
  PlaqueClose = 37,
  VideoClose = 101,
};

// Each record's Overwrite replaces the fields named in a message text; fields the message
// lacks keep their previous values. False, logged and without change when the text is not a
// JSON object. Texts may hold tokens: they are never logged.

class MessageInfo {
 public:
  TORVESSA_REFLECT(MessageInfo, void)

  int32_t eventType = 0;  // a SdkEvent
  int32_t eventFlag = 0;  // a UserEvent or AdEvent
  std::string extend;     // event data; for a successful login the JSON of a LoginRet

  bool Overwrite(std::string_view json);
};

class FailInfo {
 public:
  TORVESSA_REFLECT(FailInfo, void)

  int32_t eventType = 0;
  int32_t eventFlag = 0;
  int32_t code = 0;  // the SDK's error code
  std::string message;

  bool Overwrite(std::string_view json);
};

class LoginRet {
 public:
  TORVESSA_REFLECT(LoginRet, void)

  int32_t loginType = 0;
  std::string name;
  std::string openId;
  std::string accessToken;

  bool Overwrite(std::string_view json);
  void Clear();
};
