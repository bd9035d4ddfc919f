// Every endpoint operation of the game server and the user centre, built from one table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/AppSettings.h"
#include "core/StringExtension.h"
#include "net/ArenaController.h"
#include "net/EmailController.h"
#include "net/LuckController.h"
#include "net/RankController.h"
#include "net/RoleController.h"
#include "net/UnLuckController.h"
#include "net/UpdateController.h"
#include "net/UserController.h"

namespace {

using Json = nlohmann::ordered_json;

// Picks the base address a row's path is appended to. BaseAddress treats any value other than Game
// as the user centre, so a third server needs its own branch there as well as a value here.
enum class Server { Game, User };
// Default: the overlay after the request's 0.5 s; AtOnce: without delay; None: no lock.
enum class Lock { Default, AtOnce, None };

// One parameter slot of a row. An empty name marks an unused slot, which is what default
// construction leaves behind and what arity() relies on. The name is a view onto a string literal,
// so it stays valid for the whole run.
struct Param {
  constexpr Param() = default;
  // Implicit on purpose: a row can list plain literals such as {"id", "index"} and each one
  // becomes a Param with digest false.
  constexpr Param(const char* n, bool d = false) : name(n), digest(d) {}  // NOLINT: table rows
  std::string_view name;
  bool digest = false;  // travels as the 16-character MD5 digest of the text
};
// Marks a parameter for hashing without changing its key: Digest("password") still travels as
// "password", but Build replaces the value with its digest.
constexpr Param Digest(const char* name) { return {name, true}; }

// One row of the table. The member order is the column order of kEndpoints, so moving a member
// means moving that column in each row. `op` is the lookup key used at compile time by Op and is
// not sent to the server.
struct Endpoint {
  std::string_view op;
  Server server;
  std::string_view path;  // exact letter case: the servers expect each as written
  // Filled from the front in the argument order of the C++ call, because Build pairs value k with
  // slot k. Four is the limit, which AccountBind reaches; a longer row does not compile until the
  // array is enlarged.
  std::array<Param, 4> params;
  bool token;  // "Authorization: Bearer <access token>"
  Lock lock;
  // Build passes this on only when it is not 1. The four fight operations that carry a "data" text
  // use 3.
  int32_t attempts;
  bool hooks;  // the default before and after broadcast hooks

  // Counts the named slots, so a row with {"id", "index", "resSysId"} gives 3 and a row with {}
  // gives 0. Make compares the result with the number of arguments at compile time.
  constexpr size_t arity() const {
    size_t n = 0;
    for (const Param& p : params) n += p.name.empty() ? 0 : 1;
    return n;
  }
};

constexpr Server G = Server::Game, U = Server::User;
// Names for the two boolean columns. Both are plain bool, so a kHooks written in the token column
// would compile and quietly change the request; keep each pair in its own column.
constexpr bool kToken = true, kNoToken = false, kHooks = true, kNoHooks = false;
constexpr Lock kDefault = Lock::Default, kAtOnce = Lock::AtOnce, kNone = Lock::None;

// The single description of what goes over the wire. A controller method names its row through Op,
// Make checks the arguments against that row, Build turns both into a Request and Post sends it.
// Rows are found by name, so their order is free and a new one can go anywhere. A new operation
// needs a row here and a method below whose Op text matches the first column exactly, letter case
// included, as in "UserController.bindPhone".
constexpr Endpoint kEndpoints[] = {
    // operation                          server path                        parameters                                            token     lock      tries hooks
    {"RoleController.Init",               G, "/role/init",                   {"token", "openId"},                                  kNoToken, kDefault, 1, kNoHooks},
    {"RoleController.InitQuick",          G, "/role/initQuick",              {"openId"},                                           kNoToken, kDefault, 1, kHooks},
    {"RoleController.ChangeName",         G, "/Role/changeName",             {"name"},                                             kToken,   kDefault, 1, kHooks},
    {"RoleController.GetAdFree",          G, "/role/getAdFree",              {},                                                   kToken,   kNone,    1, kNoHooks},
    {"RoleController.AddResource",        G, "/role/addResource",            {"sysId", "num"},                                     kToken,   kDefault, 1, kHooks},
    {"RoleController.FreshWee",           G, "/role/freshWee",               {},                                                   kToken,   kDefault, 1, kNoHooks},
    {"RoleController.MakeUp",             G, "/role/makeUp",                 {},                                                   kToken,   kDefault, 1, kHooks},
    {"RoleController.FreshVip",           G, "/role/freshVip",               {},                                                   kToken,   kDefault, 1, kHooks},
    {"RoleController.GetDailyReward",     G, "/Role/getDailyReward",         {},                                                   kToken,   kDefault, 1, kHooks},
    {"RoleController.LuckyDraw",          G, "/Role/luckyDraw",              {"sysId"},                                            kToken,   kDefault, 1, kNoHooks},
    {"RoleController.GetActive",          G, "/Role/getActive",              {"sysId"},                                            kToken,   kDefault, 1, kHooks},
    {"RoleController.GetCode",            G, "/Role/getCode",                {"code"},                                             kToken,   kDefault, 1, kHooks},
    {"RoleController.GetAchievement",     G, "/Role/getAchievement",         {"sysId"},                                            kToken,   kDefault, 1, kHooks},
    {"RoleController.GetBalloon",         G, "/Role/getBalloon",             {},                                                   kToken,   kDefault, 1, kHooks},
    {"RoleController.GetBalloonReward",   G, "/Role/getBalloonReward",       {"ad"},                                               kToken,   kDefault, 1, kHooks},
    {"RoleController.GetAdStoneReward",   G, "/Role/getAdStoneReward",       {},                                                   kToken,   kDefault, 1, kHooks},
    {"RoleController.GetWeek",            G, "/Role/getWeek",                {"ad"},                                               kToken,   kDefault, 1, kHooks},
    {"RoleController.GetNoticeReward",    G, "/Role/getNoticeReward",        {"sysId"},                                            kToken,   kDefault, 1, kHooks},
    {"RoleController.GetNoticeRewards",   G, "/Role/getNoticeRewards",       {},                                                   kToken,   kDefault, 1, kHooks},
    {"RoleController.CompoundGem",        G, "/Role/compoundGem",            {"sysId", "all"},                                     kToken,   kDefault, 1, kHooks},
    {"RoleController.GemInset",           G, "/Role/gemInset",               {"id", "index", "resSysId"},                          kToken,   kDefault, 1, kHooks},
    {"RoleController.GemUnload",          G, "/Role/gemUnload",              {"id", "index"},                                      kToken,   kDefault, 1, kHooks},
    {"RoleController.CompoundGemByHero",  G, "/Role/compoundGemByHero",      {"id", "index"},                                      kToken,   kDefault, 1, kHooks},
    {"RoleController.ChangeSquad",        G, "/Role/changeSquad",            {"heroes"},                                           kToken,   kDefault, 1, kHooks},
    {"RoleController.GetQuickHandUp",     G, "/Role/getQuickHandUp",         {},                                                   kToken,   kDefault, 1, kHooks},
    {"RoleController.GetHandUp",          G, "/Role/getHandUp",              {"ad"},                                               kToken,   kDefault, 1, kHooks},
    {"RoleController.FightNumber",        G, "/Role/fightNumber",            {"number", "data"},                                   kToken,   kDefault, 3, kHooks},
    {"RoleController.FightDia",           G, "/Role/fightDia",               {"number", "data"},                                   kToken,   kDefault, 3, kHooks},
    {"RoleController.ResetFightDiaNum",   G, "/Role/resetFightDiaNum",       {},                                                   kToken,   kDefault, 1, kHooks},
    {"RoleController.GetFightDia",        G, "/Role/getFightDia",            {},                                                   kToken,   kDefault, 1, kHooks},
    {"RoleController.FightGem",           G, "/Role/fightGem",               {"number", "data"},                                   kToken,   kDefault, 3, kHooks},
    {"RoleController.QuickFightGem",      G, "/Role/quickFightGem",          {"number"},                                           kToken,   kDefault, 1, kHooks},
    {"RoleController.FightCard",          G, "/Role/fightCard",              {"number", "data"},                                   kToken,   kDefault, 3, kHooks},
    {"RoleController.QuickFightCard",     G, "/Role/quickFightCard",         {"number"},                                           kToken,   kDefault, 1, kHooks},
    {"RoleController.HeroName",           G, "/Role/heroName",               {"id", "name"},                                       kToken,   kDefault, 1, kHooks},
    {"RoleController.HeroUpStar",         G, "/Role/heroUpStar",             {"id"},                                               kToken,   kDefault, 1, kHooks},
    {"RoleController.HeroUpLevel",        G, "/Role/heroUpLevel",            {"id"},                                               kToken,   kDefault, 1, kHooks},
    {"RoleController.HeroBuy",            G, "/Role/heroBuy",                {"sysId"},                                            kToken,   kDefault, 1, kHooks},
    {"RoleController.HeroOpenHole",       G, "/Role/heroOpenHole",           {"id", "index"},                                      kToken,   kDefault, 1, kHooks},

    {"UserController.RegAndLogin",        U, "/user/regAndLogin",            {"account", Digest("password")},                      kNoToken, kAtOnce,  1, kHooks},
    {"UserController.Login",              U, "/user/login",                  {"account", Digest("password")},                      kNoToken, kDefault, 1, kHooks},
    {"UserController.Register",           U, "/user/register",               {"phone", Digest("password")},                        kNoToken, kDefault, 1, kHooks},
    {"UserController.ResetPassword",      U, "/user/resetPassword",          {"phone", Digest("password"), Digest("newPassword")}, kNoToken, kDefault, 1, kHooks},
    {"UserController.VGet",               U, "/user/vget",                   {},                                                   kNoToken, kAtOnce,  1, kHooks},
    {"UserController.VRegister",          U, "/user/vregister",              {"account", Digest("password")},                      kNoToken, kDefault, 1, kHooks},
    // The bind carries the game's token: the user centre ends the account's other sessions and
    // keeps this one, which goes on playing.
    {"UserController.AccountBind",        U, "/user/accountBind",            {"account", Digest("password"), "account3", Digest("password3")}, kToken,   kDefault, 1, kHooks},
    {"UserController.GetRegisterCode",    U, "/user/getRegisterCode",        {"phone"},                                            kNoToken, kDefault, 1, kHooks},
    {"UserController.GetResetPasswordCode", U, "/user/getResetPasswordCode", {"phone"},                                            kNoToken, kDefault, 1, kHooks},
    {"UserController.bindPhone",          U, "/user/bindPhone",              {"account", "phone", Digest("password"), "code"},     kNoToken, kDefault, 1, kHooks},
    {"UserController.GetBindPhoneCode",   U, "/user/getBindPhoneCode",       {"phone"},                                            kNoToken, kDefault, 1, kHooks},
    {"UserController.GetAccountType",     U, "/user/getAccountType",         {"account"},                                          kNoToken, kDefault, 1, kHooks},
    {"UserController.validateUser",       U, "/User/validateUser",           {},                                                   kNoToken, kDefault, 1, kHooks},
    {"UpdateController.CheckUpdate",      U, "/update/checkUpdate",          {"id"},                                               kNoToken, kNone,    1, kHooks},

    {"EmailController.GetList",           G, "/email/getList",               {},                                                   kToken,   kNone,    1, kHooks},
    {"EmailController.ReadEmails",        G, "/email/readEmails",            {"emailIds"},                                         kToken,   kDefault, 1, kHooks},
    {"EmailController.GetEmails",         G, "/email/getEmails",             {"emailIds"},                                         kToken,   kDefault, 1, kHooks},
    {"EmailController.DeleteEmails",      G, "/email/deleteEmails",          {"emailIds"},                                         kToken,   kDefault, 1, kHooks},
    {"EmailController.SendEmail",         G, "/email/sendEmail",             {"playerId", "items"},                                kToken,   kDefault, 1, kHooks},
    {"RankController.GetList",            G, "/rank/list",                   {"type"},                                             kToken,   kDefault, 1, kHooks},
    {"LuckController.GetList",            G, "/luck/list",                   {"type"},                                             kToken,   kDefault, 1, kHooks},
    {"UnLuckController.GetList",          G, "/unluck/list",                 {"type"},                                             kToken,   kDefault, 1, kHooks},
    {"ArenaController.RankReward",        G, "/arena/rankReward",            {},                                                   kToken,   kDefault, 1, kHooks},
    {"ArenaController.HistoryReward",     G, "/arena/historyReward",         {},                                                   kToken,   kDefault, 1, kHooks},
    {"ArenaController.GetList",           G, "/arena/getList",               {},                                                   kToken,   kDefault, 1, kHooks},
    {"ArenaController.Challenge",         G, "/arena/challenge",             {"playerId", "rank", "heroes"},                       kToken,   kDefault, 1, kNoHooks},
    {"ArenaController.JustArenaSquad",    G, "/arena/justArenaSquad",        {"heroes"},                                           kToken,   kDefault, 1, kHooks},
    {"ArenaController.Change",            G, "/arena/change",                {},                                                   kToken,   kDefault, 1, kHooks},
    {"ArenaController.GetArena",          G, "/arena/getArena",              {},                                                   kToken,   kDefault, 1, kHooks},
    {"ArenaController.GetRecords",        G, "/arena/getRecords",            {},                                                   kToken,   kDefault, 1, kHooks},
    {"ArenaController.UpdateArena",       G, "/arena/updateArena",           {},                                                   kToken,   kDefault, 1, kHooks},
};

// Compares each row with the rows after it; starting j at i + 1 keeps a row from matching itself.
// The work grows with the square of the table, but consteval confines it to compilation.
consteval bool OperationsAreUnique() {
  for (size_t i = 0; i < std::size(kEndpoints); ++i)
    for (size_t j = i + 1; j < std::size(kEndpoints); ++j)
      if (kEndpoints[i].op == kEndpoints[j].op) return false;
  return true;
}
// Op stops at the first match, so without this check a second row of the same name would be
// ignored silently and edits to it would have no effect.
static_assert(OperationsAreUnique(), "each operation has one row");

// The row of an operation; a name without a row does not compile.
consteval size_t Op(std::string_view name) {
  // Returns a position rather than the row, because the position can serve as a template argument
  // and lets Make inspect the row at compile time. "RoleController.Init" gives 0 and
  // "RoleController.InitQuick" gives 1.
  for (size_t i = 0; i < std::size(kEndpoints); ++i)
    if (kEndpoints[i].op == name) return i;
  // Not thrown at run time: a consteval call that reaches a throw is no constant expression, so a
  // misspelt operation name stops the build at the method that uses it.
  throw "no endpoint row for this operation";
}

// Body values: integers and enumerations as numbers, booleans, texts, and lists of them.
Json ToJson(int32_t v) { return v; }
// Needed beside the integer overload: without it a bool would promote to int and GetWeek(true)
// would send "ad": 1 instead of "ad": true.
Json ToJson(bool v) { return v; }
Json ToJson(const std::string& v) { return v; }
// Deleted because a character pointer converts to bool in preference to std::string, so a literal
// passed to Call would otherwise be sent as true. Pass a std::string instead.
Json ToJson(const char*) = delete;
// The list becomes a JSON array in the same order; an empty vector gives [], and the parameter is
// still sent.
Json ToJson(const std::vector<int32_t>& v) { return v; }
Json ToJson(const std::vector<std::string>& v) { return v; }
// Writes just the "sysId" and "num" of each item, in list order; a field added to Item does not
// travel until it is named here.
Json ToJson(const std::vector<Item>& items) {
  // Starts as an explicit array: a default-constructed Json is null, and an empty item list would
  // then be sent as null rather than [].
  Json out = Json::array();
  // The braces hold two pairs that each begin with a text, which nlohmann::json reads as an
  // object: an item with sysId 7 and num 2 adds {"sysId": 7, "num": 2}. Repeated items stay
  // separate entries and are not summed.
  for (const Item& item : items) out.push_back({{"sysId", item.sysId}, {"num", item.num}});
  return out;
}
// Accepts scoped and unscoped enumerations alike. For an unscoped one this exact match wins over
// the conversion to int32_t, and the constraint keeps the template away from the other argument
// types.
template <class E>
  requires std::is_enum_v<E>
Json ToJson(E v) {
  // The server receives the enumerator's numeric value, so renumbering an enumeration used as an
  // argument changes the protocol.
  return static_cast<std::underlying_type_t<E>>(v);
}

// Asked again for each request instead of being stored in the table, which is a compile-time
// constant and cannot hold an address taken from the settings.
const std::string& BaseAddress(Server server) {
  return server == Server::Game ? AppSettings::gameServer() : AppSettings::userCenter();
}

// Turns a row and its converted arguments into a ready Request. The values must be in row order
// and no more than the row has slots; Make guarantees the count before calling. They are taken by
// value so that they can be hashed in place and moved on.
Request Build(const Endpoint& e, std::vector<Json> values) {
  // Plain concatenation: the slash at the start of the row's path is the only separator added
  // here.
  Request request(BaseAddress(e.server) + std::string(e.path));
  // The token is read when the request is built, so a call made after SetAccessToken uses the new
  // one. This is a free function and accessToken is protected, hence the public getter.
  if (e.token) request.AddHeaderToken(BaseController::GetAccessToken());
  for (size_t k = 0; k < values.size(); ++k) {
    const Param& p = e.params[k];
    // A reference into the vector, so that the digest below replaces the stored value and the
    // plain text is not what gets moved into the request.
    Json& value = values[k];
    // get_ref throws if the value is not a text. DigestsAreText rules that out while compiling, so
    // the check in Make must stay as long as this line relies on it. The digest is computed before
    // the assignment overwrites the text it reads.
    if (p.digest) value = StringExtension::GetMD5_16(value.get_ref<const std::string&>());
    request.AddParameters(std::string(p.name), std::move(value));
  }
  // Applies only departures from what a new Request already does, which is why Default has nothing
  // to set. There is no default label, so a compiler that checks enumeration switches can point
  // out a new Lock value that is not handled here.
  switch (e.lock) {
    case Lock::Default: break;
    // The overlay is still shown, merely without the wait; RegAndLogin and VGet use this.
    case Lock::AtOnce: request.SetLockDelay(0); break;
    // For calls that should not interrupt the player, such as the mailbox poll and the update
    // check.
    case Lock::None: request.SetShowLock(false); break;
  }
  // A row with 1 keeps the count the Request starts with, so changing that starting value would
  // affect those rows too.
  if (e.attempts != 1) request.SetTrytimes(e.attempts);
  // A Request starts with the default hooks, so leaving them out takes an explicit null for each.
  // The two are cleared together; a row cannot keep just one of them.
  if (!e.hooks) request.SetBeforeBroadcast(nullptr).SetAfterBroadcast(nullptr);
  return request;
}

// Checks that each argument meant for a digested slot is exactly a std::string. For Login the
// first slot, "account", passes because it is not digested, and the second, "password", passes
// because its argument is a std::string; an int32_t there would give false.
template <size_t I, class... A>
consteval bool DigestsAreText() {
  // Unused when the operation has no arguments, since the fold below is then empty and yields
  // true; the attribute silences the warning for that case.
  [[maybe_unused]] size_t k = 0;
  // The && fold runs from left to right and finishes one operand before the next, so k++ moves
  // through the slots in step with the argument types.
  return ((!kEndpoints[I].params[k++].digest || std::is_same_v<A, std::string>) && ...);
}

// The request of row I with the arguments in parameter order.
template <size_t I, class... A>
Request Make(const A&... args) {
  // Catches a missing or extra argument, but not two of the same type in the wrong order: swapping
  // id and index in GemUnload would still compile. Methods below must pass their arguments in the
  // row's order.
  static_assert(kEndpoints[I].arity() == sizeof...(A), "arguments differ from the row's parameters");
  static_assert(DigestsAreText<I, A...>(), "digested parameters take text");
  // Each argument becomes one element, even a list: ChangeSquad's hero vector turns into a single
  // Json array for the single "heroes" slot. With no arguments the vector is empty and the request
  // gets no parameters.
  return Build(kEndpoints[I], std::vector<Json>{ToJson(args)...});
}

// An ordinary function, not a coroutine: the request is fully built before Post is called. The
// arguments have been converted to Json values by then, so the references need not outlive this
// call even though the returned task may finish much later.
template <size_t I, class... A>
async::Task<Result> Call(const A&... args) {
  return BaseController::Post(Make<I>(args...));
}

}  // namespace

// ---- RoleController ----

async::Task<Result> RoleController::Init(const std::string& token, const std::string& openId) {
  // The token travels here as a body parameter, not as the bearer header, and the default hooks
  // are off for this row.
  return Call<Op("RoleController.Init")>(token, openId);
}
// Like Init it sends no bearer header, but it keeps the default broadcast hooks.
async::Task<Result> RoleController::InitQuick(const std::string& openId) {
  return Call<Op("RoleController.InitQuick")>(openId);
}
async::Task<Result> RoleController::ChangeName(const std::string& playerName) {
  // The body key comes from the row, not from the C++ argument: playerName is sent as "name".
  // Renaming an argument therefore leaves the protocol unchanged.
  return Call<Op("RoleController.ChangeName")>(playerName);
}
async::Task<Result> RoleController::GetAdFree() { return Call<Op("RoleController.GetAdFree")>(); }
async::Task<Result> RoleController::AddResource(int32_t sysId, int32_t num) {
  return Call<Op("RoleController.AddResource")>(sysId, num);
}
// Runs without the default broadcast hooks, unlike MakeUp and FreshVip beside it.
async::Task<Result> RoleController::FreshWee() { return Call<Op("RoleController.FreshWee")>(); }
async::Task<Result> RoleController::MakeUp() { return Call<Op("RoleController.MakeUp")>(); }
async::Task<Result> RoleController::FreshVip() { return Call<Op("RoleController.FreshVip")>(); }
async::Task<Result> RoleController::GetDailyReward() { return Call<Op("RoleController.GetDailyReward")>(); }
async::Task<Result> RoleController::LuckyDraw(int32_t sysId, bool showLock) {
  // Uses Make instead of Call because the request has to be adjusted before it is sent; the row's
  // checks on the arguments apply all the same.
  Request request = Make<Op("RoleController.LuckyDraw")>(sysId);
  // Can only take the overlay away: with showLock true the row's own setting stands, so changing
  // the lock column still has an effect on this method.
  if (!showLock) request.SetShowLock(false);
  return Post(std::move(request));
}
async::Task<Result> RoleController::GetActive(int32_t sysId) { return Call<Op("RoleController.GetActive")>(sysId); }
async::Task<Result> RoleController::GetCode(const std::string& code) { return Call<Op("RoleController.GetCode")>(code); }
async::Task<Result> RoleController::GetAchievement(int32_t sysId) {
  return Call<Op("RoleController.GetAchievement")>(sysId);
}
async::Task<Result> RoleController::GetBalloon() { return Call<Op("RoleController.GetBalloon")>(); }
async::Task<Result> RoleController::GetBalloonReward(bool ad) {
  return Call<Op("RoleController.GetBalloonReward")>(ad);
}
async::Task<Result> RoleController::GetAdStoneReward() { return Call<Op("RoleController.GetAdStoneReward")>(); }
async::Task<Result> RoleController::GetWeek(bool ad) { return Call<Op("RoleController.GetWeek")>(ad); }
async::Task<Result> RoleController::GetNoticeReward(int32_t sysId) {
  return Call<Op("RoleController.GetNoticeReward")>(sysId);
}
async::Task<Result> RoleController::GetNoticeRewards() { return Call<Op("RoleController.GetNoticeRewards")>(); }
// `all` reaches the server as a JSON boolean, `sysId` as a number.
async::Task<Result> RoleController::CompoundGem(int32_t sysId, bool all) {
  return Call<Op("RoleController.CompoundGem")>(sysId, all);
}
// Three integers in a row, which the compiler cannot tell apart; the order has to stay id, index,
// resSysId in the row, here and at the callers.
async::Task<Result> RoleController::GemInset(int32_t id, int32_t index, int32_t resSysId) {
  return Call<Op("RoleController.GemInset")>(id, index, resSysId);
}
async::Task<Result> RoleController::GemUnload(int32_t id, int32_t index) {
  return Call<Op("RoleController.GemUnload")>(id, index);
}
async::Task<Result> RoleController::CompoundGemByHero(int32_t id, int32_t index) {
  return Call<Op("RoleController.CompoundGemByHero")>(id, index);
}
// The ids are sent in the order given, without removing duplicates or checking for an empty squad.
async::Task<Result> RoleController::ChangeSquad(const std::vector<int32_t>& heroes) {
  return Call<Op("RoleController.ChangeSquad")>(heroes);
}
async::Task<Result> RoleController::GetQuickHandUp() { return Call<Op("RoleController.GetQuickHandUp")>(); }
async::Task<Result> RoleController::GetHandUp(bool ad) { return Call<Op("RoleController.GetHandUp")>(ad); }
async::Task<Result> RoleController::FightNumber(int32_t number, const std::string& data) {
  // `data` is sent as one JSON text exactly as received; if it contains JSON itself, it is not
  // parsed or merged into the body. The row allows three attempts, as for FightDia, FightGem and
  // FightCard.
  return Call<Op("RoleController.FightNumber")>(number, data);
}
async::Task<Result> RoleController::FightDia(int32_t number, const std::string& data) {
  return Call<Op("RoleController.FightDia")>(number, data);
}
async::Task<Result> RoleController::ResetFightDiaNum() { return Call<Op("RoleController.ResetFightDiaNum")>(); }
async::Task<Result> RoleController::GetFightDia() { return Call<Op("RoleController.GetFightDia")>(); }
async::Task<Result> RoleController::FightGem(int32_t number, const std::string& data) {
  return Call<Op("RoleController.FightGem")>(number, data);
}
// The quick form sends just the number, with no "data" text, and its row allows a single attempt.
async::Task<Result> RoleController::QuickFightGem(int32_t number) {
  return Call<Op("RoleController.QuickFightGem")>(number);
}
async::Task<Result> RoleController::FightCard(int32_t number, const std::string& data) {
  return Call<Op("RoleController.FightCard")>(number, data);
}
async::Task<Result> RoleController::QuickFightCard(int32_t number) {
  return Call<Op("RoleController.QuickFightCard")>(number);
}
async::Task<Result> RoleController::HeroName(int32_t id, const std::string& name) {
  return Call<Op("RoleController.HeroName")>(id, name);
}
async::Task<Result> RoleController::HeroUpStar(int32_t id) { return Call<Op("RoleController.HeroUpStar")>(id); }
async::Task<Result> RoleController::HeroUpLevel(int32_t id) { return Call<Op("RoleController.HeroUpLevel")>(id); }
async::Task<Result> RoleController::HeroBuy(int32_t sysId) { return Call<Op("RoleController.HeroBuy")>(sysId); }
async::Task<Result> RoleController::HeroOpenHole(int32_t id, int32_t index) {
  return Call<Op("RoleController.HeroOpenHole")>(id, index);
}

// ---- UserController and UpdateController ----

async::Task<Result> UserController::RegAndLogin(const std::string& account, const std::string& password) {
  // Pass the password as typed: the row marks it as a digest and Build hashes it. Hashing it at
  // the caller would digest it twice and send a different value.
  return Call<Op("UserController.RegAndLogin")>(account, password);
}
async::Task<Result> UserController::Login(const std::string& account, const std::string& password) {
  return Call<Op("UserController.Login")>(account, password);
}
async::Task<Result> UserController::Register(const std::string& phone, const std::string& password) {
  return Call<Op("UserController.Register")>(phone, password);
}
async::Task<Result> UserController::ResetPassword(const std::string& phone, const std::string& password,
                                                  const std::string& newPassword) {
  // Both passwords are digested separately under their own keys; the phone number is sent
  // unchanged.
  return Call<Op("UserController.ResetPassword")>(phone, password, newPassword);
}
async::Task<Result> UserController::VGet() { return Call<Op("UserController.VGet")>(); }
async::Task<Result> UserController::VRegister(const std::string& phone, const std::string& password) {
  // The phone number goes out under the key "account" here, whereas Register sends it as "phone".
  return Call<Op("UserController.VRegister")>(phone, password);
}
// Fills all four slots of its row. The two passwords are digested and the two account names are
// not, so swapping an account with its password would compile, both being texts, and send the
// password undigested.
async::Task<Result> UserController::AccountBind(const std::string& account, const std::string& password,
                                                const std::string& account3, const std::string& password3) {
  return Call<Op("UserController.AccountBind")>(account, password, account3, password3);
}
async::Task<Result> UserController::GetRegisterCode(const std::string& phone) {
  return Call<Op("UserController.GetRegisterCode")>(phone);
}
async::Task<Result> UserController::GetResetPasswordCode(const std::string& phone) {
  return Call<Op("UserController.GetResetPasswordCode")>(phone);
}
async::Task<Result> UserController::bindPhone(const std::string& account, const std::string& phone,
                                              const std::string& password, const std::string& code) {
  // Only the third argument is digested; the code is sent as entered.
  return Call<Op("UserController.bindPhone")>(account, phone, password, code);
}
async::Task<Result> UserController::GetBindPhoneCode(const std::string& phone) {
  return Call<Op("UserController.GetBindPhoneCode")>(phone);
}
async::Task<Result> UserController::GetAccountType(const std::string& account) {
  return Call<Op("UserController.GetAccountType")>(account);
}
async::Task<Result> UserController::validateUser() { return Call<Op("UserController.validateUser")>(); }

async::Task<Result> UpdateController::CheckUpdate(发包渠道 channelId) {
  // The channel is sent under the key "id". The call carries no token, so it can be made before
  // any login.
  return Call<Op("UpdateController.CheckUpdate")>(channelId);
}

// ---- mail, ranking and arena ----

async::Task<Result> EmailController::GetList() { return Call<Op("EmailController.GetList")>(); }
// The ids travel as a JSON array of texts under "emailIds", the same body shape as GetEmails and
// DeleteEmails; the path alone decides what happens to the mails.
async::Task<Result> EmailController::ReadEmails(const std::vector<std::string>& emailIds) {
  return Call<Op("EmailController.ReadEmails")>(emailIds);
}
async::Task<Result> EmailController::GetEmails(const std::vector<std::string>& emailIds) {
  return Call<Op("EmailController.GetEmails")>(emailIds);
}
async::Task<Result> EmailController::DeleteEmails(const std::vector<std::string>& emailIds) {
  return Call<Op("EmailController.DeleteEmails")>(emailIds);
}
async::Task<Result> EmailController::SendEmail(const std::string& playerId, const std::vector<Item>& items) {
  // The items pass through the Item overload of ToJson, so the body holds the player id and an
  // array of "sysId" and "num" pairs.
  return Call<Op("EmailController.SendEmail")>(playerId, items);
}
// This call and the two list calls after it share one body shape, a single "type", and differ in
// path and argument type.
async::Task<Result> RankController::GetList(RankType type) { return Call<Op("RankController.GetList")>(type); }
async::Task<Result> LuckController::GetList(LuckType type) { return Call<Op("LuckController.GetList")>(type); }
async::Task<Result> UnLuckController::GetList(UnLuckType type) { return Call<Op("UnLuckController.GetList")>(type); }
async::Task<Result> ArenaController::RankReward() { return Call<Op("ArenaController.RankReward")>(); }
async::Task<Result> ArenaController::HistoryReward() { return Call<Op("ArenaController.HistoryReward")>(); }
async::Task<Result> ArenaController::GetList() { return Call<Op("ArenaController.GetList")>(); }
async::Task<Result> ArenaController::Challenge(const std::string& playerId, int32_t rank,
                                               const std::vector<int32_t>& heroes) {
  // Mixes a text, a number and an array in row order. The row turns the default hooks off, while
  // JustArenaSquad, which also sends "heroes", keeps them.
  return Call<Op("ArenaController.Challenge")>(playerId, rank, heroes);
}
async::Task<Result> ArenaController::JustArenaSquad(const std::vector<int32_t>& heroes) {
  return Call<Op("ArenaController.JustArenaSquad")>(heroes);
}
async::Task<Result> ArenaController::Change() { return Call<Op("ArenaController.Change")>(); }
async::Task<Result> ArenaController::GetArena() { return Call<Op("ArenaController.GetArena")>(); }
async::Task<Result> ArenaController::GetRecords() { return Call<Op("ArenaController.GetRecords")>(); }
async::Task<Result> ArenaController::UpdateArena() { return Call<Op("ArenaController.UpdateArena")>(); }
