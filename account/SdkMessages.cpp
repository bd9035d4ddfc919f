#include "account/SdkMessages.h"

#include <initializer_list>

#include "core/ReflectFields.h"
#include "platform/engine/log.h"

TORVESSA_FIELDS(MessageInfo, eventType, eventFlag, extend)
TORVESSA_FIELDS(FailInfo, eventType, eventFlag, code, message)
TORVESSA_FIELDS(LoginRet, loginType, name, openId, accessToken)

namespace {

bool Overwrite(reflect::Ref target, std::string_view text, std::initializer_list<const char*> members) {
  const std::string what(target.cls->name);
  auto json = reflect::Json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    engine::Log::Error("SdkManager: a " + what + " message that is not a JSON object is ignored");
    return false;
  }
  for (const char* member : members)
    if (!json.contains(member)) {
      engine::Log::Error("SdkManager: a " + what + " message without \"" + member + "\" is ignored");
      return false;
    }
  reflect::FillObject(target, json);
  return true;
}

}  // namespace

bool MessageInfo::Overwrite(std::string_view json) {
  return ::Overwrite(reflect::RefOf(this), json, {"eventType", "eventFlag", "extend"});
}

bool FailInfo::Overwrite(std::string_view json) {
  return ::Overwrite(reflect::RefOf(this), json, {"eventType", "eventFlag", "code", "message"});
}

bool LoginRet::Overwrite(std::string_view json) {
  return ::Overwrite(reflect::RefOf(this), json, {"loginType", "name", "openId", "accessToken"});
}

void LoginRet::Clear() { *this = LoginRet(); }
