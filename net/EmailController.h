#pragma once
// Mailbox calls to the game server; the mails arrive as change entries for the mail model.
#include <string>
#include <vector>

#include "data/Item.h"
#include "net/BaseController.h"

class EmailController : public BaseController {
 public:
  // The mailbox poll; shows no loading overlay.
  static async::Task<Result> GetList();
  static async::Task<Result> ReadEmails(const std::vector<std::string>& emailIds);
  // Collects the attachments of the listed mails.
  static async::Task<Result> GetEmails(const std::vector<std::string>& emailIds);
  static async::Task<Result> DeleteEmails(const std::vector<std::string>& emailIds);
  // A gift mail to another player.
  static async::Task<Result> SendEmail(const std::string& playerId, const std::vector<Item>& items);
};
