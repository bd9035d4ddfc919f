#pragma once
// The accounts that have logged in on this phone (newest first), the kind of the current
// login and the privacy consent. Saved passwords are stored encrypted under a key of the
// device key store.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/BaseModel.h"

enum class AccountType : int32_t { ThirdParty = 0, Visitor = 1, Common = 2 };

// One saved account.
class User {
 public:
  TORVESSA_REFLECT(User, void)

  std::string account;
  std::string password;       // plain text in memory
  int64_t lastLoginTime = 0;  // the phone's local count (Unix ms plus the UTC offset)

  // The stored text of a password that could not be decrypted: written back unchanged until
  // a login sets a new password.
  std::string keptPassword;
};

class UserModel : public BaseModel {
 public:
  TORVESSA_REFLECT(UserModel, BaseModel)

  static constexpr const char* USERSDATA = "USERSDATA";

  // Newest login first.
  std::vector<User> users;

  const std::string& account() const { return account_; }
  AccountType loginType() const { return loginType_; }
  // The account saved by the latest UpdateUsers.
  const std::optional<User>& current() const { return current_; }

  void SetLoginType(AccountType type) { loginType_ = type; }
  void SetLoginAccount(std::string acc) { account_ = std::move(acc); }
  bool IsBindAccount() const { return loginType_ == AccountType::Common; }
  bool IsVisitor() const { return loginType_ == AccountType::Visitor; }
  // The player id of the logged-in role.
  std::string GetUserId() const;

  // After a successful login: saves the account named `account` (renamed to newAccount when
  // that is not empty) with the password and the time now, newest first.
  void UpdateUsers(std::string account, std::string password, std::string newAccount);
  std::optional<User> GetUser(std::string_view account) const;
  // The newest saved account.
  std::optional<User> GetNowUser() const;
  std::vector<User>& GetUsers() { return users; }
  // Forgets every saved account, in memory and in the preferences.
  void Logout();

  static bool IsOkPrivacyGlobal();
  bool IsOkPrivacy() const { return IsOkPrivacyGlobal(); }
  static void SetOkPrivacyGlobal(bool ok);
  void SetOkPrivacy(bool ok) { SetOkPrivacyGlobal(ok); }

  // False only on the WeChat channel.
  bool ShowAgeTip() const;
  bool ShowPrivacy() const;

 protected:
  void RegisterListeners() override;
  void RemoveListeners() override;

 private:
  void LoadUsers();
  void SortUsers();
  void SaveUsers();

  std::string account_;
  AccountType loginType_ = AccountType::ThirdParty;
  std::optional<User> current_;
};
