/*
 * Fills the message records from JSON through one shared helper, which relies on the reflected
 * field lists below.
 */
#include "account/SdkMessages.h"

#include "core/ReflectFields.h"
#include "platform/engine/json.h"
#include "platform/engine/log.h"

TORVESSA_FIELDS(MessageInfo, eventType, eventFlag, extend)
TORVESSA_FIELDS(FailInfo, eventType, eventFlag, code, message)
TORVESSA_FIELDS(LoginRet, loginType, name, openId, accessToken)

namespace {

// Members absent from the message keep the record's previous values.
bool Overwrite(reflect::Ref target, std::string_view text) {
  auto json = engine::ParseJson<reflect::Json>(text);
  // A valid array or number is refused too, before any field changes.
  if (json.is_discarded() || !json.is_object()) {
    engine::Log::Error("SdkManager: a " + std::string(target.cls->name) + " message that is not a JSON object is ignored");
    return false;
  }
  reflect::FillObject(target, json);
  return true;
}

}  // namespace

// The leading :: is needed, since the plain name would find this member instead of the helper.
bool MessageInfo::Overwrite(std::string_view json) { return ::Overwrite(reflect::RefOf(this), json); }

bool FailInfo::Overwrite(std::string_view json) { return ::Overwrite(reflect::RefOf(this), json); }

bool LoginRet::Overwrite(std::string_view json) { return ::Overwrite(reflect::RefOf(this), json); }

// Overwrite leaves absent fields alone, so this is what removes an earlier login's values.
void LoginRet::Clear() { *this = LoginRet(); }
