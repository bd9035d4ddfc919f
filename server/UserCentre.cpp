// The user centre: accounts, login tickets for "/role/init", guest accounts and the version check.
// Passwords arrive as the client's 16-character digest; only a salted PBKDF2 of that is kept.
#include <algorithm>
#include <cctype>
#include <tuple>

#include "server/Crypto.h"
#include "server/Rules.h"

namespace server {

namespace {
constexpr int32_t kTooManyRequests = 429;
}

void LoginGuard::Check(const std::string& account, int64_t now) const {
  auto it = accounts_.find(account);
  if (it == accounts_.end() || now >= it->second.until) return;
  const int64_t seconds = (it->second.until - now + 999) / 1000;
  Refuse(kTooManyRequests, "密码错误次数过多，请" +
                  (seconds >= 120 ? std::to_string((seconds + 59) / 60) + "分钟" : std::to_string(seconds) + "秒") +
                  "后再试");
}

void LoginGuard::Failed(const std::string& account, int64_t now) {
  Failures& f = accounts_[account];
  f.count = std::min(f.count + 1, kFree + 16);
  if (f.count >= kFree) f.until = now + std::min(kLongestWaitMs, kFirstWaitMs << (f.count - kFree));
}

std::string Passwords::Hash(const std::string& digest, const std::string& salt) {
  auto it = hashes_.find({digest, salt});
  if (it != hashes_.end()) return it->second;
  if (!underLock_) throw HashNeeded{digest, salt};
  Work({digest, salt});
  return hashes_.at({digest, salt});
}

std::pair<std::string, std::string> Passwords::Fresh(const std::string& digest) {
  auto it = fresh_.find(digest);
  if (it == fresh_.end()) {
    if (!underLock_) throw HashNeeded{digest, ""};
    Work({digest, ""});
    it = fresh_.find(digest);
  }
  return {it->second, Hash(digest, it->second)};
}

void Passwords::Work(const HashNeeded& need) {
  std::string salt = need.salt;
  if (salt.empty()) salt = fresh_[need.digest] = crypto::RandomHex(16);
  hashes_[{need.digest, salt}] = config_.passwordHash(need.digest, salt);
}

std::string BearerToken(const std::string& authorization) {
  const std::string prefix = "Bearer ";
  return authorization.rfind(prefix, 0) == 0 ? authorization.substr(prefix.size()) : std::string();
}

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

// A new salt and hash for the password `digest`.
void SetPassword(UserCall& call, Account& a, const std::string& digest) {
  std::tie(a.salt, a.hash) = call.passwords.Fresh(digest);
}

Account NewAccount(UserCall& call, const std::string& name, const std::string& digest, int32_t type) {
  Account a;
  a.account = name;
  a.openId = crypto::RandomHex(16);
  a.type = type;
  SetPassword(call, a, digest);
  return a;
}

// The account that `name` logs into (its own name or a former one) when `digest` is that name's
// password; repeated failures make the name wait.
Account Checked(UserCall& call, const std::string& name, const std::string& digest) {
  auto login = call.services.store.FindLogin(name);
  if (!login) Refuse(code::kAccountNotRegistered, "账号未注册");
  LoginGuard& logins = call.services.logins;
  logins.Check(name, call.now);
  if (!crypto::SameText(call.passwords.Hash(digest, login->salt), login->hash)) {
    logins.Failed(name, call.now);
    Refuse(code::kPasswordMistake, "密码错误");
  }
  logins.Passed(name);
  return login->account;
}

// Ends the account's login tickets and game tokens, all but the game token of `authorization`
// (the session that changed the account, when it goes on).
void EndSessions(UserCall& call, const Account& a, const std::string& authorization) {
  Store& store = call.services.store;
  store.DeleteTokensOf("ticket", a.openId);
  if (auto player = store.PlayerOfOpenId(a.openId)) {
    const std::string token = BearerToken(authorization);
    store.DeleteTokensOf("game", *player, token.empty() ? "" : crypto::Sha256Hex(token));
  }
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
    if (!store.FindLogin(name)) store.AddAccount(NewAccount(call, name, digest, kThirdParty));
    return Ticket(call, Checked(call, name, digest));
  });
  routes.User("/user/login", [](UserCall& call) {
    const std::string name = AccountName(call.body, "account");
    return Ticket(call, Checked(call, name, Digest(call.body, "password")));
  });
  routes.User("/user/register", [](UserCall& call) {
    const std::string name = AccountName(call.body, "phone", 6);
    const Account a = NewAccount(call, name, Digest(call.body, "password"), kCommon);
    if (!call.services.store.AddAccount(a)) Refuse(code::kAccountRegistered, "账号已注册");
    return Json{{"account", a.account}, {"type", a.type}};
  });
  // The change-password form, on the login screen: the password of the name given changes (a
  // former name keeps its own apart from the account's), every session of the account ends.
  routes.User("/user/resetPassword", [](UserCall& call) {
    const std::string name = AccountName(call.body, "phone");
    const std::string digest = Digest(call.body, "newPassword");
    const Account a = Checked(call, name, Digest(call.body, "password"));
    const auto [salt, hash] = call.passwords.Fresh(digest);
    call.services.store.SetLoginPassword(name, salt, hash);
    EndSessions(call, a, "");
    return Json{{"account", name}};
  });
  // A fresh guest account: its name and password in plain text, registered by "/user/vregister".
  routes.User("/user/vget", [](UserCall& call) {
    std::string name;
    do {
      name = "guest" + std::to_string(10000000 + crypto::RandomBelow(90000000));
    } while (call.services.store.FindLogin(name));
    return Json{{"account", name}, {"password", crypto::RandomHex(6)}};
  });
  routes.User("/user/vregister", [](UserCall& call) {
    const std::string name = AccountName(call.body, "account", 6);
    const Account a = NewAccount(call, name, Digest(call.body, "password"), kVisitor);
    if (!call.services.store.AddAccount(a)) Refuse(code::kAccountRegistered, "账号已注册");
    return Json{{"account", a.account}, {"type", a.type}};
  });
  // Gives the account of the current login (account3, password3) a new name and password. The
  // device keeps its saved login, so the account's name until now stays a login of it with its
  // password; a name the account already has is taken like any other. The game goes on with the
  // session that sent its token along; the account's other sessions end.
  routes.User("/user/accountBind", [](UserCall& call) {
    const std::string name = AccountName(call.body, "account", 6);
    const std::string digest = Digest(call.body, "password");
    const std::string current = AccountName(call.body, "account3");
    Store& store = call.services.store;
    Account a = Checked(call, current, Digest(call.body, "password3"));
    if (store.FindLogin(name)) Refuse(code::kAccountRegistered, "账号已注册");
    const std::string before = a.account;
    store.AddFormerName(before, a.openId, a.salt, a.hash);
    a.account = name;
    a.type = kCommon;
    SetPassword(call, a, digest);
    store.UpdateAccount(before, a);
    EndSessions(call, a, call.authorization);
    return Json{{"type", a.type}, {"account", a.account}};
  });
  routes.User("/user/getAccountType", [](UserCall& call) {
    auto login = call.services.store.FindLogin(call.body.Text("account", 64));
    if (!login) Refuse(code::kAccountNotRegistered, "账号未注册");
    return Json{{"type", login->account.type}, {"account", login->account.account}};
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
