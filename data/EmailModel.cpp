/*
 * Keeps the player's mailbox in step with server events and answers questions about it.
 * Registration empties the mailbox and subscribes the handlers; list and add events create or
 * update mails in emailDict, read and collect events update known mails, delete events erase them,
 * and the data event updates the counters in main_. Mails without a usable id are logged and
 * skipped. The queries compute their answers from emailDict and main_ on each call.
 */
#include "data/EmailModel.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/EventCenter.h"
#include "core/ReflectFields.h"
#include "data/SysGlobal.h"
#include "platform/engine/json.h"
#include "platform/engine/log.h"

TORVESSA_FIELDS(Email, id, receiver, sender, senderName, title, content, timeSend, timeExpiration, type, isRead,
                isGet, items)
TORVESSA_FIELDS(Emails, sendNum, receiveNum, lastWeeTime)
TORVESSA_FIELDS(EmailModel, emailDict, maxNum)

namespace {

// The key of a mail: the text of its "id" member; none when that is missing, null or empty.
std::optional<std::string> MailId(const reflect::Json& mail) {
  auto it = mail.find("id");
  if (it == mail.end() || it->is_null()) return std::nullopt;
  // Deletion also forms its key with TextForm, so an id must take the same text form in both
  // places to match.
  std::string id = reflect::TextForm(*it);
  if (id.empty()) return std::nullopt;
  return id;
}

// What was skipped and why, with the shape of the value but never its content.
void Skipped(const char* what, const reflect::Json& data) {
  engine::Log::Warning(std::string("EmailModel: ") + what + " skipped (" + engine::JsonShape(data) + ")");
}

// The map iterates in key order, and keys compare as text: "10" comes before "9".
template <class Pred>
std::vector<std::string> IdsWhere(const std::map<std::string, Email>& mails, Pred pred) {
  std::vector<std::string> ids;
  for (const auto& [id, mail] : mails)
    if (pred(mail)) ids.push_back(id);
  return ids;
}

}  // namespace

// Registering and removing both walk this table, so a handler added here is also unsubscribed.
std::span<const std::pair<GameEvent, EmailModel::Handler>> EmailModel::Listeners() {
  static const std::array<std::pair<GameEvent, Handler>, 6> kListeners{{
      {GameEvent::emailListChange, &EmailModel::OnEmailListChange},
      {GameEvent::emailAddChange, &EmailModel::OnEmailAddChange},
      {GameEvent::emailReadChange, &EmailModel::OnEmailReadChange},
      {GameEvent::emailGetChange, &EmailModel::OnEmailGetChange},
      {GameEvent::emailDeleteChange, &EmailModel::OnEmailDeleteChange},
      {GameEvent::emailDataChange, &EmailModel::OnEmailDataChange},
  }};
  return kListeners;
}

void EmailModel::RegisterListeners() {
  BaseModel::RegisterListeners();
  main_ = Emails{};
  emailDict.clear();
  for (const auto& [event, handler] : Listeners()) EventCenter::AddListener(event, EventCenter::Method(this, handler));
}

void EmailModel::RemoveListeners() {
  BaseModel::RemoveListeners();
  for (const auto& [event, handler] : Listeners())
    EventCenter::RemoveListener(event, EventCenter::Method(this, handler));
}

void EmailModel::AddOrMerge(const reflect::Json& mail) {
  if (!mail.is_object()) return Skipped("mail that is not an object", mail);
  auto id = MailId(mail);
  if (!id) return Skipped("mail without an id", mail);
  // operator[] creates a default Email for a new id; a known id is updated in place.
  AutoOverried(&emailDict[*id], mail);
}

void EmailModel::MergeKnown(const reflect::Json& partials, const char* what) {
  if (!partials.is_array()) return Skipped(what, partials);
  for (const reflect::Json& mail : partials) {
    auto id = mail.is_object() ? MailId(mail) : std::nullopt;
    if (!id) {
      Skipped("mail without an id", mail);
      continue;
    }
    // Partial data for an unknown id is dropped: {"id": "7", "isRead": true} would otherwise
    // create a mail without title or content.
    if (auto it = emailDict.find(*id); it != emailDict.end()) AutoOverried(&it->second, mail);
  }
}

void EmailModel::OnEmailListChange(const reflect::Json& data) {
  auto emails = data.is_object() ? data.find("emails") : data.end();
  if (emails == data.end() || !emails->is_array()) return Skipped("mail list without \"emails\"", data);
  // Mails absent from the list are kept; removal comes through the delete event or a new
  // registration.
  for (const reflect::Json& mail : *emails) AddOrMerge(mail);
}

void EmailModel::OnEmailAddChange(const reflect::Json& data) { AddOrMerge(data); }

void EmailModel::OnEmailGetChange(const reflect::Json& data) { MergeKnown(data, "collected mails that are not a list"); }

void EmailModel::OnEmailReadChange(const reflect::Json& data) { MergeKnown(data, "read mails that are not a list"); }

void EmailModel::OnEmailDeleteChange(const reflect::Json& data) {
  if (!data.is_array()) return Skipped("deleted mail ids that are not a list", data);
  // Erasing an id that is not in the map does nothing.
  for (const reflect::Json& id : data)
    if (!id.is_null()) emailDict.erase(reflect::TextForm(id));
}

void EmailModel::OnEmailDataChange(const reflect::Json& data) { AutoOverried(&main_, data); }

std::vector<Email> EmailModel::GetList() const {
  std::vector<Email> list;
  list.reserve(emailDict.size());
  for (const auto& [id, mail] : emailDict) list.push_back(mail);
  // Sorts copies, so emailDict is untouched. Mails with equal timeSend keep id order, as the sort
  // is stable.
  std::stable_sort(list.begin(), list.end(), [](const Email& a, const Email& b) {
    if (a.IsFinished() != b.IsFinished()) return !a.IsFinished();
    return a.timeSend < b.timeSend;
  });
  return list;
}

int32_t EmailModel::GetPointNum() const {
  return static_cast<int32_t>(
      std::count_if(emailDict.begin(), emailDict.end(), [](const auto& e) { return !e.second.IsFinished(); }));
}

std::vector<std::string> EmailModel::AllCanGetEmailIds() const {
  return IdsWhere(emailDict, [](const Email& m) { return !m.isGet && !m.items.empty(); });
}

std::vector<std::string> EmailModel::AllCanDeleteEmailIds() const {
  return IdsWhere(emailDict, [](const Email& m) { return m.IsFinished(); });
}

// Counts mails without attachments too, unlike AllCanGetEmailIds.
bool EmailModel::HasUnGetEmail() const {
  return std::any_of(emailDict.begin(), emailDict.end(), [](const auto& e) { return !e.second.isGet; });
}

// True exactly when AllCanDeleteEmailIds would return something, without building the list.
bool EmailModel::HasInvalidEmail() const {
  return std::any_of(emailDict.begin(), emailDict.end(), [](const auto& e) { return e.second.IsFinished(); });
}

// The limit is exclusive: with a limit of 5, sendNum 4 allows another mail and 5 does not.
bool EmailModel::IsCanSendEmail(int32_t emailSendNum) const { return main_.sendNum < emailSendNum; }

bool EmailModel::IsCanSendEmail() const { return IsCanSendEmail(SysGlobalController::main().emailSendNum); }
