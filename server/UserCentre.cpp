// The user centre: accounts, login tickets for "/role/init", guest accounts and the version check.
// Passwords arrive as the client's 16-character digest; only a salted PBKDF2 of that is kept.
#include <cctype>

#include "server/Crypto.h"
#include "server/Rules.h"

namespace server {

namespace {

constexpr int32_t kThirdParty = 0, kVisitor = 1, kCommon = 2;

// An account name; new names have at least 6 characters, as the client's forms ask.
std::string AccountName(const Body& body, const char* key, size_t minSize = 1) {
  std::string name = body.Text(key, 64);
  if (name.size() < minSize) Refuse(code::kBadRequest, minSize > 1 ? "账号至少6个字符" : "请输入账号");
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) Refuse(code::kBadRequest, "账号含有无效字符");
  return name;
}

std::string Digest(const Body& body, const char* key) {
  std::string digest = body.Text(key, 64);
  if (digest.empty()) Refuse(code::kBadRequest, "密码格式错误");
  return digest;
}

Account NewAccount(const std::string& name, const std::string& digest, int32_t type) {
  Account a;
  a.account = name;
  a.openId = crypto::RandomHex(16);
  a.type = type;
  a.salt = crypto::RandomHex(16);
  a.hash = crypto::PasswordHash(digest, a.salt);
  return a;
}

bool Matches(const Account& a, const std::string& digest) {
  return crypto::SameText(crypto::PasswordHash(digest, a.salt), a.hash);
}

Account Checked(Store& store, const std::string& name, const std::string& digest) {
  auto a = store.FindAccount(name);
  if (!a) Refuse(code::kAccountNotRegistered, "账号未注册");
  if (!Matches(*a, digest)) Refuse(code::kPasswordMistake, "密码错误");
  return *a;
}

// The login answer with a one-time ticket for "/role/init".
Json Ticket(UserCall& call, const Account& a) {
  const std::string ticket = crypto::RandomHex(24);
  call.services.store.AddToken(crypto::Sha256Hex(ticket), "ticket", a.openId, call.now, call.services.config.ticketMs);
  return {{"token", ticket}, {"openId", a.openId}, {"third", a.third}, {"type", a.type}, {"account", a.account}};
}

[[noreturn]] void NoSms() { Refuse(code::kNotImplemented, "本地服务器不发送短信验证码"); }

}  // namespace

void AddUserCentre(Routes& routes) {
  // Logs in, creating the account first (device, channel and automatic logins).
  routes.User("/user/regAndLogin", [](UserCall& call) {
    const std::string name = AccountName(call.body, "account");
    const std::string digest = Digest(call.body, "password");
    Store& store = call.services.store;
    if (!store.FindAccount(name)) store.AddAccount(NewAccount(name, digest, kThirdParty));
    return Ticket(call, Checked(store, name, digest));
  });
  routes.User("/user/login", [](UserCall& call) {
    const std::string name = AccountName(call.body, "account");
    return Ticket(call, Checked(call.services.store, name, Digest(call.body, "password")));
  });
  routes.User("/user/register", [](UserCall& call) {
    const std::string name = AccountName(call.body, "phone", 6);
    const Account a = NewAccount(name, Digest(call.body, "password"), kCommon);
    if (!call.services.store.AddAccount(a)) Refuse(code::kAccountRegistered, "账号已注册");
    return Json{{"account", a.account}, {"type", a.type}};
  });
  routes.User("/user/resetPassword", [](UserCall& call) {
    const std::string name = AccountName(call.body, "phone");
    Account a = Checked(call.services.store, name, Digest(call.body, "password"));
    a.salt = crypto::RandomHex(16);
    a.hash = crypto::PasswordHash(Digest(call.body, "newPassword"), a.salt);
    call.services.store.UpdateAccount(name, a);
    return Json{{"account", a.account}};
  });
  // A fresh guest account: its name and password in plain text, registered by "/user/vregister".
  routes.User("/user/vget", [](UserCall& call) {
    std::string name;
    do {
      name = "guest" + std::to_string(10000000 + crypto::RandomBelow(90000000));
    } while (call.services.store.FindAccount(name));
    return Json{{"account", name}, {"password", crypto::RandomHex(6)}};
  });
  routes.User("/user/vregister", [](UserCall& call) {
    const std::string name = AccountName(call.body, "account", 6);
    const Account a = NewAccount(name, Digest(call.body, "password"), kVisitor);
    if (!call.services.store.AddAccount(a)) Refuse(code::kAccountRegistered, "账号已注册");
    return Json{{"account", a.account}, {"type", a.type}};
  });
  // Moves the current account (account3, password3) to a new name and password.
  routes.User("/user/accountBind", [](UserCall& call) {
    const std::string name = AccountName(call.body, "account", 6);
    const std::string digest = Digest(call.body, "password");
    const std::string current = AccountName(call.body, "account3");
    Store& store = call.services.store;
    Account a = Checked(store, current, Digest(call.body, "password3"));
    if (name != current && store.FindAccount(name)) Refuse(code::kAccountRegistered, "账号已注册");
    a.account = name;
    a.type = kCommon;
    a.salt = crypto::RandomHex(16);
    a.hash = crypto::PasswordHash(digest, a.salt);
    store.UpdateAccount(current, a);
    return Json{{"type", a.type}, {"account", a.account}};
  });
  routes.User("/user/getAccountType", [](UserCall& call) {
    auto a = call.services.store.FindAccount(call.body.Text("account", 64));
    if (!a) Refuse(code::kAccountNotRegistered, "账号未注册");
    return Json{{"type", a->type}, {"account", a->account}};
  });
  routes.User("/user/getRegisterCode", [](UserCall&) -> Json { NoSms(); });
  routes.User("/user/getResetPasswordCode", [](UserCall&) -> Json { NoSms(); });
  routes.User("/user/getBindPhoneCode", [](UserCall&) -> Json { NoSms(); });
  routes.User("/user/bindPhone", [](UserCall&) -> Json { NoSms(); });
  routes.User("/User/validateUser", [](UserCall&) { return Json::object(); });
  // No newer client is offered: a refusal without a message shows the player nothing.
  routes.User("/update/checkUpdate", [](UserCall& call) -> Json {
    call.body.Int("id");
    Refuse(code::kNoResource, "");
  });
}

}  // namespace server
