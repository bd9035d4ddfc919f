/*
 * Keeps the list of saved accounts in memory and mirrors it to the preferences as a JSON array.
 * RegisterListeners loads and sorts the list; UpdateUsers changes it after a login, sorts it again
 * and writes it back. Passwords are plain in memory and pass through Seal on the way out and Open
 * on the way in, with a key from the device key store. Code that takes the first entry as the
 * newest depends on SortUsers having run after each change.
 */
#include "data/UserModel.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <utility>

#include "core/App.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "core/TimeExtenstion.h"
#include "data/RoleModel.h"
#include "platform/engine/json.h"
#include "platform/engine/keystore.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "view/SaveTip.h"

// keptPassword is not listed because it has no stored member of its own: StoredUser writes it
// under "password".
TORVESSA_FIELDS(User, account, password, lastLoginTime)
TORVESSA_FIELDS(UserModel, users)

namespace {

constexpr const char* kPrivacyKey = "隐私政策";
constexpr const char* kUsersWhat = "账号记录";  // in the tip of a list the store could not write yet
constexpr const char* kKeyName = "accounts";

// Stored password: the prefix, then Base64 of nonce | ciphertext | tag (AES-256-GCM).
constexpr std::string_view kSealPrefix = "v1:";
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

using Key = engine::KeyStore::Key;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The deleter frees the context on every return path, including a failed step.
CipherCtx NewCtx() { return {EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free}; }

// Encrypts one password into its stored form. A 5-byte password fills 12 + 5 + 16 = 33 bytes,
// which Base64 turns into 44 characters after the prefix.
std::optional<std::string> Seal(std::string_view plain, const Key& key) {
  std::string out(kNonceSize + plain.size() + kTagSize, '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  CipherCtx ctx = NewCtx();
  int len = 0;
  int tail = 0;
  // The order matters: the random nonce is written to the front of the buffer before the init call
  // reads it, and the tag exists only after the final step. GCM needs a new nonce for each
  // encryption under one key. Its ciphertext is as long as the plain text, so the tag starts at
  // kNonceSize + plain.size(). The first failing step stops the chain.
  const bool ok = ctx && RAND_bytes(bytes, kNonceSize) == 1 &&
                  EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes) == 1 &&
                  EVP_EncryptUpdate(ctx.get(), bytes + kNonceSize, &len,
                                    reinterpret_cast<const unsigned char*>(plain.data()),
                                    static_cast<int>(plain.size())) == 1 &&
                  EVP_EncryptFinal_ex(ctx.get(), bytes + kNonceSize + len, &tail) == 1 &&
                  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                                      bytes + kNonceSize + plain.size()) == 1;
  if (!ok) return std::nullopt;
  return std::string(kSealPrefix) + StringExtension::ToBase64(out);
}

// Reverses Seal; gives nullopt for a missing prefix, bad Base64, text that is too short or a
// failed tag check.
std::optional<std::string> Open(std::string_view sealed, const Key& key) {
  if (!sealed.starts_with(kSealPrefix)) return std::nullopt;
  auto raw = StringExtension::FromBase64(sealed.substr(kSealPrefix.size()));
  // Keeps the subtraction for textSize from wrapping below zero. Exactly 28 bytes is allowed and
  // means an empty text.
  if (!raw || raw->size() < kNonceSize + kTagSize) return std::nullopt;
  auto* bytes = reinterpret_cast<unsigned char*>(raw->data());
  const size_t textSize = raw->size() - kNonceSize - kTagSize;
  std::string plain(textSize, '\0');
  CipherCtx ctx = NewCtx();
  int len = 0;
  int tail = 0;
  // The tag has to be set before the final step, which compares it. Until that step succeeds the
  // decrypted bytes are unverified, so plain is returned only after the whole chain has passed.
  const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes) == 1 &&
                  EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len,
                                    bytes + kNonceSize, static_cast<int>(textSize)) == 1 &&
                  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytes + kNonceSize + textSize) == 1 &&
                  EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &tail) == 1;
  if (!ok) return std::nullopt;
  return plain;
}

// The stored form of one account.
reflect::Json StoredUser(const User& user, const std::optional<Key>& key) {
  std::string password;
  if (!user.password.empty()) {
    // Without a key, or when sealing fails, an empty password is stored: the account stays in the
    // list and plain text is never written.
    auto sealed = key ? Seal(user.password, *key) : std::nullopt;
    if (sealed) password = std::move(*sealed);
    else engine::Log::Error("UserModel: a password could not be encrypted and is not saved");
  } else {
    password = user.keptPassword;
  }
  return reflect::Json{{"account", user.account}, {"password", password}, {"lastLoginTime", user.lastLoginTime}};
}

// With no App instance yet the answer is false, so the age tip and the privacy text count as
// shown.
bool IsWeChat() { return App::Instance != nullptr && App::Instance->channelID == ChannelID::WeChat; }

}  // namespace

void UserModel::RegisterListeners() {
  BaseModel::RegisterListeners();
  loginType_ = AccountType::ThirdParty;
  current_.reset();
  account_.clear();
  LoadUsers();
  SortUsers();
}

void UserModel::RemoveListeners() { BaseModel::RemoveListeners(); }

void UserModel::LoadUsers() {
  // Cleared first, so each early return below leaves an empty list and not the accounts of an
  // earlier load.
  users.clear();
  const std::string text = engine::Prefs::GetString(USERSDATA);
  if (text.empty()) return;
  const reflect::Json stored = engine::ParseJson<reflect::Json>(text);
  if (!stored.is_array()) {
    engine::Log::Warning(std::string("UserModel: ") + USERSDATA +
                         " is not a list of accounts; none loaded, it is kept until the next login saves");
    return;
  }
  std::optional<Key> key;
  bool keyTried = false;
  for (const reflect::Json& entry : stored) {
    if (!entry.is_object()) {
      engine::Log::Warning("UserModel: a saved account that is not an object is skipped");
      continue;
    }
    User user;
    reflect::FillObject(reflect::RefOf(&user), entry);
    // The field holds sealed text at this point. It is taken out at once so that ciphertext cannot
    // pass for a plain password.
    std::string sealed = std::exchange(user.password, {});
    if (!sealed.empty()) {
      // Asks the key store at most once per load, and only if some account has a stored password.
      // keyTried also remembers a failed attempt.
      if (!std::exchange(keyTried, true)) key = engine::KeyStore::GetOrCreateKey(kKeyName);
      auto plain = key ? Open(sealed, *key) : std::nullopt;
      if (plain) {
        user.password = std::move(*plain);
      } else {
        engine::Log::Warning("UserModel: the saved password of \"" + user.account +
                             "\" cannot be decrypted; it has to be entered again");
        user.keptPassword = std::move(sealed);
      }
    }
    users.push_back(std::move(user));
  }
}

void UserModel::SortUsers() {
  // The sort is stable, so of two entries with the same time the one already in front stays in
  // front.
  std::stable_sort(users.begin(), users.end(),
                   [](const User& a, const User& b) { return a.lastLoginTime > b.lastLoginTime; });
  // One entry per name: the newest.
  std::set<std::string, std::less<>> seen;
  // insert reports false for a name seen before, so the later, older entry goes: A at 300, B at
  // 200, A at 100 leaves A at 300 and B at 200.
  std::erase_if(users, [&](const User& u) { return !seen.insert(u.account).second; });
}

void UserModel::SaveUsers() {
  // The key is needed only when there is a plain password to seal; kept sealed texts are written
  // without it.
  std::optional<Key> key;
  if (std::any_of(users.begin(), users.end(), [](const User& u) { return !u.password.empty(); }))
    key = engine::KeyStore::GetOrCreateKey(kKeyName);
  reflect::Json stored = reflect::Json::array();
  for (const User& user : users) stored.push_back(StoredUser(user, key));
  TipUnsaved(engine::Prefs::SetString(USERSDATA, stored.dump()), kUsersWhat);
}

void UserModel::UpdateUsers(std::string account, std::string password, std::string newAccount) {
  const std::string name = newAccount.empty() ? account : std::move(newAccount);
  auto found = std::find_if(users.begin(), users.end(), [&](const User& u) { return u.account == account; });
  // Copied before the erase below, which invalidates the iterator. An unknown account starts from
  // an empty User.
  User user = found != users.end() ? *found : User{};
  // The entry itself and any other entry already under the new name.
  std::erase_if(users, [&](const User& u) { return u.account == account || u.account == name; });
  user.account = name;
  user.password = std::move(password);
  // Otherwise a login with an empty password would make StoredUser write the old sealed text
  // again.
  user.keptPassword.clear();
  user.lastLoginTime = TimeExtenstion::GetLocalTime(true);
  // Inserting in front lets this login win a tie in the stable sort.
  users.insert(users.begin(), user);
  SortUsers();
  SaveUsers();
  // Set from the local copy and not from users.front(), which is another account if that one
  // carries a later time.
  current_ = std::move(user);
}

std::optional<User> UserModel::GetUser(std::string_view account) const {
  auto it = std::find_if(users.begin(), users.end(), [&](const User& u) { return u.account == account; });
  if (it == users.end()) return std::nullopt;
  return *it;
}

// Relies on the order SortUsers leaves; the caller gets a copy.
std::optional<User> UserModel::GetNowUser() const {
  if (users.empty()) return std::nullopt;
  return users.front();
}

void UserModel::Logout() {
  users.clear();
  current_.reset();
  TipUnsaved(engine::Prefs::DeleteKey(USERSDATA), kUsersWhat);
}

// A missing entry reads as 0, which means no consent.
bool UserModel::IsOkPrivacyGlobal() { return engine::Prefs::GetInt(kPrivacyKey, 0) == 1; }

void UserModel::SetOkPrivacyGlobal(bool ok) { TipUnsaved(engine::Prefs::SetInt(kPrivacyKey, ok ? 1 : 0), "隐私政策同意"); }

bool UserModel::ShowAgeTip() const { return !IsWeChat(); }

bool UserModel::ShowPrivacy() const { return !IsWeChat(); }

std::string UserModel::GetUserId() const { return GetModel<RoleModel>()->GetPlayerId(); }
