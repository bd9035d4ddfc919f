#pragma once
// Account calls to the user centre. Passwords are passed as typed and travel as their
// 16-character MD5 digest.
#include <string>

#include "net/BaseController.h"

class UserController : public BaseController {
 public:
  // Logs in, creating the account first when it does not exist.
  static async::Task<Result> RegAndLogin(const std::string& account, const std::string& password);
  static async::Task<Result> Login(const std::string& account, const std::string& password);
  static async::Task<Result> Register(const std::string& phone, const std::string& password);
  static async::Task<Result> ResetPassword(const std::string& phone, const std::string& password,
                                           const std::string& newPassword);
  // A fresh guest account.
  static async::Task<Result> VGet();
  static async::Task<Result> VRegister(const std::string& phone, const std::string& password);
  // Binds the current account (account3, password3) to a new account and password.
  static async::Task<Result> AccountBind(const std::string& account, const std::string& password,
                                         const std::string& account3, const std::string& password3);
  static async::Task<Result> GetRegisterCode(const std::string& phone);
  static async::Task<Result> GetResetPasswordCode(const std::string& phone);
  static async::Task<Result> bindPhone(const std::string& account, const std::string& phone,
                                       const std::string& password, const std::string& code);
  static async::Task<Result> GetBindPhoneCode(const std::string& phone);
  static async::Task<Result> GetAccountType(const std::string& account);
  static async::Task<Result> validateUser();
};
