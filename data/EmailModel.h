#pragma once
// The player's mailbox as the server reports it (changes 701 to 706): the mails by id and
// the mailbox counters.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/BaseModel.h"
#include "core/GameEvent.h"
#include "data/Item.h"

enum class EmailType : int32_t { System = 0, Private = 1, Union = 2 };

// One mail, merged by field name from the server.
class Email {
 public:
  TORVESSA_REFLECT(Email, void)

  std::string id;
  int32_t receiver = 0;
  int32_t sender = 0;
  std::string senderName;
  std::string title;
  std::string content;
  int64_t timeSend = 0;        // Unix ms
  int64_t timeExpiration = 0;  // Unix ms
  EmailType type = EmailType::System;
  bool isRead = false;
  bool isGet = false;  // attachments collected
  std::vector<Item> items;

  // Read and collected.
  bool IsFinished() const { return isRead && isGet; }
};

// The mailbox counters.
class Emails {
 public:
  TORVESSA_REFLECT(Emails, void)

  int32_t sendNum = 0;
  int32_t receiveNum = 0;
  int64_t lastWeeTime = 0;  // Unix ms of the counters' last reset
};

class EmailModel : public BaseModel {
 public:
  TORVESSA_REFLECT(EmailModel, BaseModel)

  std::map<std::string, Email> emailDict;
  int32_t maxNum = 0;  // nothing sets it

  const Emails& main() const { return main_; }

  // Every mail: unfinished ones first, each group by sending time, older first.
  std::vector<Email> GetList() const;
  // Mails not yet read or not yet collected.
  int32_t GetPointNum() const;
  // Ids of the uncollected mails that have attachments, in id order.
  std::vector<std::string> AllCanGetEmailIds() const;
  // Ids of the finished mails, in id order.
  std::vector<std::string> AllCanDeleteEmailIds() const;
  bool HasUnGetEmail() const;
  bool HasInvalidEmail() const;
  // The player may send another mail today: sendNum is below the day's limit
  // (SysGlobal.emailSendNum).
  bool IsCanSendEmail(int32_t emailSendNum) const;
  // The same against the configured limit.
  bool IsCanSendEmail() const;
  int32_t GetMaxNum() const { return maxNum; }

 protected:
  void RegisterListeners() override;
  void RemoveListeners() override;

 private:
  using Handler = void (EmailModel::*)(const reflect::Json&);
  static std::span<const std::pair<GameEvent, Handler>> Listeners();

  void OnEmailListChange(const reflect::Json& data);
  void OnEmailAddChange(const reflect::Json& data);
  void OnEmailGetChange(const reflect::Json& data);
  void OnEmailReadChange(const reflect::Json& data);
  void OnEmailDeleteChange(const reflect::Json& data);
  void OnEmailDataChange(const reflect::Json& data);

  void AddOrMerge(const reflect::Json& mail);
  void MergeKnown(const reflect::Json& partials, const char* what);

  Emails main_;
};
