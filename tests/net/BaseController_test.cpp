// The request pipeline: answer parsing, change broadcasts, hooks, failures, the loading lock.
#include "net/BaseController.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/application.h"
#include "tests/net/pipeline_fixture.h"

namespace {

using testsupport::ErrorAnswer;
using testsupport::OkAnswer;
using testsupport::StatusAnswer;
using Json = nlohmann::ordered_json;

// Drives the request pipeline against a scripted transport and checks what it did as one ordered
// list of strings, `events`. Overlay openings and closings, tips, errors, server times, hook runs
// and the payloads noted by Listen share that list, so a comparison covers order as well as
// content. A test scripts its answers and adds its listeners before it sends, and a test that
// compares the list again after a further call clears it first. This path is the key under which
// the answers are queued.
constexpr const char* kPath = "/role/test";

// Adds one-call helpers to the shared fixture: Answer wraps a body in a successful transport
// answer and hands it to Send, so only the body decides the outcome.
class BaseControllerTest : public testsupport::PipelineTest {
 protected:
  // Sends one locking call whose answer is `answer`.
  Result Send(web::Response answer, Request request = Request(std::string(testsupport::kGame) + kPath)) {
    // Queued before Post, because a call starts running inside Post and may reach the transport
    // before a frame has passed.
    transport->Queue(kPath, std::move(answer));
    return Await(BaseController::Post(std::move(request)));
  }
  Result Answer(const std::string& body) { return Send(OkAnswer(body)); }

  // Records the JSON payload of every broadcast of `e`.
  void Listen(GameEvent e) {
    // The event is captured by value because the parameter is gone when a broadcast arrives. An
    // entry is the event number, a blank and the compact JSON, so roleChange with {"vip":1} gives
    // `1101 {"vip":1}`.
    EventCenter::AddListener(e, EventCenter::Callback<Json>([this, e](const Json& payload) {
                               events.push_back(std::to_string(static_cast<int32_t>(e)) + " " + payload.dump());
                             }));
  }
};

// A present "statusCode" decides alone: when it is null or unreadable the result is code 0, even
// with a good "code" beside it. "code" counts only when "statusCode" is missing.
TEST_F(BaseControllerTest, StatusIsReadFromStatusCodeBeforeCodeInAnyNumberForm) {
  struct Case {
    const char* answer;
    int32_t code;
    bool ok;
  };
  // Text is trimmed before it is read (" 401 " gives 401) and a fraction is cut off, not rounded
  // (5001.9 gives 5001). Booleans, words and numbers beyond the range give 0, as does an answer
  // whose outermost value is an array.
  const Case cases[] = {
      {R"({"code":500,"statusCode":200})", 200, true},
      {R"({"code":200})", 200, true},
      {R"({"statusCode":"200"})", 200, true},
      {R"({"statusCode":200.0})", 200, true},
      {R"({"statusCode":" 401 "})", 401, false},
      {R"({"statusCode":5001.9})", 5001, false},
      {R"({"statusCode":"abc","code":200})", 0, false},
      {R"({"statusCode":true})", 0, false},
      {R"({"statusCode":1e20})", 0, false},
      {R"({"statusCode":null,"code":200})", 0, false},
      {R"({"message":"no status"})", 0, false},
      {R"([{"statusCode":200}])", 0, false},
  };
  for (const Case& c : cases) {
    const Result r = Answer(c.answer);
    EXPECT_EQ(static_cast<int32_t>(r.code), c.code) << c.answer;
    EXPECT_EQ(r.IsOk(), c.ok) << c.answer;
    // An unreadable status is not a parse failure: the body was valid JSON, so the parsed data
    // stays available to the caller.
    EXPECT_FALSE(r.jsonData.is_null()) << c.answer;
  }
  EXPECT_TRUE(log.Contains("\"statusCode\" of the answer is not a whole number"));
}

// Checks the full order of a successful call: the overlay closes, the before hook runs, changes go
// out by ascending number, the after hook runs, then the added actions in the order they were
// added.
TEST_F(BaseControllerTest, ChangesAreAnnouncedInAscendingOrderBetweenTheHooks) {
  // A change without a listener leaves no trace in `events`, so each event expected below is
  // listened to first.
  for (GameEvent e : {GameEvent::roleChange, GameEvent::itemsChange, GameEvent::heroesChange}) Listen(e);
  Request request(std::string(testsupport::kGame) + kPath);
  // The null action between the two others checks that an empty function is skipped instead of
  // being called.
  request.SetBeforeBroadcast([this] { events.push_back("before"); })
      .SetAfterBroadcast([this] {
        events.push_back("after");
        return std::vector<Item>{Item(3, -2)};
      })
      .AddBroadcast([this] { events.push_back("action 1"); })
      .AddBroadcast(nullptr)
      .AddBroadcast([this] { events.push_back("action 2"); });
  // The entries are out of order on purpose: 1101 stands near the end, as text, yet goes out
  // first. The bare 7, the entry without "change" and the entry without "data" are passed over,
  // and they don't stop the entries after them.
  const Result r = Send(OkAnswer(R"({"statusCode":200,"data":[
      {"change":2001,"data":[{"id":1}]},
      {"change":1102,"data":"first"},
      7,
      {"data":"no change member"},
      {"change":"1101","data":{"vip":1}},
      {"change":1102,"data":"second"},
      {"change":1102},
      {"change":1102.0,"data":"third"}]})"),
                        std::move(request));
  ASSERT_TRUE(r.IsOk());
  EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "close", "before", R"(1101 {"vip":1})", R"(1102 "first")",
                                              R"(1102 "second")", R"(1102 "third")", R"(2001 [{"id":1}])", "after",
                                              "action 1", "action 2"}));
  // The result's items are what the after hook returned, with the negative amount kept.
  ASSERT_EQ(r.items.size(), 1u);
  EXPECT_EQ(r.items[0].sysId, 3);
  EXPECT_EQ(r.items[0].num, -2);
}

// Sorting by change number has to be stable. Common std::sort implementations keep equal elements
// in order in short lists, so a break of this rule may show only in a longer one.
TEST_F(BaseControllerTest, EqualChangeNumbersKeepTheAnswerOrderInLongLists) {
  Listen(GameEvent::roleChange);
  Listen(GameEvent::itemsChange);
  Json data = Json::array();
  // Both groups are collected apart because 1101 sorts before 1102; the items are appended once
  // the loop is done.
  std::vector<std::string> expected{"open 0.5", "close"}, items;
  for (int i = 0; i < 40; ++i) {
    // 14 of the 40 entries (0, 3, ... 39) become 1101 and the other 26 become 1102, so the two
    // groups are thoroughly mixed in the answer.
    const bool role = i % 3 == 0;
    data.push_back({{"change", role ? 1101 : 1102}, {"data", i}});
    (role ? expected : items).push_back((role ? "1101 " : "1102 ") + std::to_string(i));
  }
  expected.insert(expected.end(), items.begin(), items.end());
  Answer(Json{{"statusCode", 200}, {"data", data}}.dump());
  EXPECT_EQ(events, expected);
}

// The hooks run when the call succeeded and "data" is not null, even if "data" is a plain number
// or text that holds no change. With "data" null or missing, or with a failed status, neither hook
// runs.
TEST_F(BaseControllerTest, DataDecidesWhetherTheHooksRun) {
  struct Case {
    const char* answer;
    bool hooks;
  };
  const Case cases[] = {
      {R"({"statusCode":200,"data":5})", true},
      {R"({"statusCode":200,"data":"text"})", true},
      {R"({"statusCode":200,"data":{"change":1101,"data":{"vip":2}}})", true},
      {R"({"statusCode":200,"data":null})", false},
      {R"({"statusCode":200})", false},
      {R"({"statusCode":500,"data":{"change":1101,"data":{}}})", false},
  };
  Listen(GameEvent::roleChange);
  for (const Case& c : cases) {
    events.clear();
    int before = 0, after = 0;
    Request request(std::string(testsupport::kGame) + kPath);
    // Without the lock the overlay adds nothing to `events`. The counters can be captured by
    // reference because Send waits for the call to end within this pass.
    request.SetShowLock(false).SetBeforeBroadcast([&] { ++before; }).SetAfterBroadcast([&] {
      ++after;
      return std::vector<Item>{Item(1, 1)};
    });
    const Result r = Send(OkAnswer(c.answer), std::move(request));
    EXPECT_EQ(before, c.hooks ? 1 : 0) << c.answer;
    EXPECT_EQ(after, c.hooks ? 1 : 0) << c.answer;
    EXPECT_EQ(r.items.size(), c.hooks ? 1u : 0u) << c.answer;
    // "vip" occurs only in the third answer, so searching the answer's own text yields the
    // expected value without another column.
    const bool announced = std::find(events.begin(), events.end(), R"(1101 {"vip":2})") != events.end();
    EXPECT_EQ(announced, std::string(c.answer).find("vip") != std::string::npos) << c.answer;
  }
}

// The order of reports depends on where a call fails. Transport failures give the error and then
// the tip; unreadable JSON and refusals by the server give the tip first and the error last, with
// the server time between them if there is one.
TEST_F(BaseControllerTest, FailuresReportTipErrorAndTimeInTheirOrder) {
  struct Case {
    const char* name;
    web::Response answer;
    int32_t code;
    std::string message;
    std::vector<std::string> events;  // after "open 0.5", "close"
  };
  const std::string page = "<html><body>502 Bad Gateway</body></html>";
  const std::string refused = "无法连接服务器，请检查网络或联系管理员";
  const std::string expired = "授权已过期，请重新登录";
  const std::string json = "Json解析异常";
  const auto red = [](const std::string& t) { return Red(t); };
  // A body must start with "{" and end with "}": a leading blank or a trailing line break is
  // already refused with -2. The body of an answer with HTTP status 500 is ignored although it
  // claims 200. A message list is joined with ";", where null becomes an empty part and 2.0
  // becomes "2". An empty message shows no tip, but the error is still reported.
  const Case cases[] = {
      {"refused", ErrorAnswer(), -1, refused, {"error -1 " + refused, red(refused)}},
      {"time-out", ErrorAnswer(web::kTimeout), 0, "Request timeout", {"error 0 Request timeout", red("Request timeout")}},
      {"401", StatusAnswer(401, R"({"message":"x"})"), 401, expired, {"error 401 " + expired, red(expired)}},
      {"403", StatusAnswer(403), 403, expired, {"error 403 " + expired, red(expired)}},
      {"500 body dropped", StatusAnswer(500, R"({"statusCode":200,"data":{"change":1101,"data":{}}})"), 500,
       "HTTP/1.1 500", {"error 500 HTTP/1.1 500", red("HTTP/1.1 500")}},
      {"HTML page", StatusAnswer(502, page), 0, page, {"error 0 " + page, red(page)}},
      {"not JSON", OkAnswer("ok"), -2, json, {red(json), "error -2 " + json}},
      {"empty", OkAnswer(""), -2, json, {red(json), "error -2 " + json}},
      {"trailing line break", OkAnswer("{\"statusCode\":200}\n"), -2, json, {red(json), "error -2 " + json}},
      {"leading blank", OkAnswer(" {\"statusCode\":200}"), -2, json, {red(json), "error -2 " + json}},
      {"braces but broken", OkAnswer("{statusCode:200}"), -2, json, {red(json), "error -2 " + json}},
      {"two values", OkAnswer(R"({"statusCode":200} {"statusCode":5001})"), -2, json, {red(json), "error -2 " + json}},
      {"text after a NUL byte", OkAnswer(std::string(R"({"statusCode":200})") + '\0' + " garbage }"), -2, json,
       {red(json), "error -2 " + json}},
      {"refusal", OkAnswer(R"({"timestamp":1767614400123,"statusCode":5001,"message":"兑换码不存在"})"), 5001,
       "兑换码不存在", {red("兑换码不存在"), "time 1767614400123", "error 5001 兑换码不存在"}},
      {"refusal without message", OkAnswer(R"({"statusCode":4000,"timestamp":"1767614400456"})"), 4000, "",
       {"time 1767614400456", "error 4000 "}},
      {"message list", OkAnswer(R"({"statusCode":400,"message":["a",1,null,"b",true,false,2.0,2.5,-0.1]})"), 400,
       "a;1;;b;True;False;2;2.5;-0.1", {red("a;1;;b;True;False;2;2.5;-0.1"), "error 400 a;1;;b;True;False;2;2.5;-0.1"}},
      {"message number", OkAnswer(R"({"statusCode":400,"message":12})"), 400, "12", {red("12"), "error 400 12"}},
      {"success", OkAnswer(R"({"statusCode":200,"timestamp":1767614400789.0})"), 200, "", {"time 1767614400789"}},
      {"unreadable time", OkAnswer(R"({"statusCode":200,"timestamp":"soon"})"), 200, "", {}},
  };
  for (const Case& c : cases) {
    // Each case compares the whole list, so entries of the case before must be gone.
    events.clear();
    const Result r = Send(c.answer);
    EXPECT_EQ(static_cast<int32_t>(r.code), c.code) << c.name;
    EXPECT_EQ(r.message, c.message) << c.name;
    EXPECT_EQ(r.IsOk(), c.code == 200) << c.name;
    // These cases all use the default lock, and the overlay closes before any failure is reported.
    std::vector<std::string> expected{"open 0.5", "close"};
    expected.insert(expected.end(), c.events.begin(), c.events.end());
    EXPECT_EQ(events, expected) << c.name;
  }
  // The timestamp "soon" is logged and dropped: no time is announced, and the call still counts as
  // a success.
  EXPECT_TRUE(log.Contains("\"timestamp\" from https://game.example/role/test is not a whole number"));
}

// Reachability is checked before anything is sent, so the failure is complete when Post returns.
TEST_F(BaseControllerTest, WithoutNetworkTheCallFailsAtOnceWithErrorThenTip) {
  engine::Application::SetReachability(engine::Reachability::NotReachable);
  auto task = BaseController::Post(Request(std::string(testsupport::kGame) + kPath));
  // The result is read right below without waiting, so the test must stop here if the task is
  // still running.
  ASSERT_TRUE(task.done()) << "no frame is needed without network";
  const Result& r = task.result();
  EXPECT_EQ(r.code, StatusCode::UnConnectNetwork);
  EXPECT_EQ(r.message, "网络未连接!");
  // The lock is taken and released even though nothing is sent, and the error comes before the tip
  // as in transport failures.
  EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "close", "error -5 网络未连接!", Red("网络未连接!")}));
  EXPECT_TRUE(transport->requests().empty());
}

TEST_F(BaseControllerTest, DeeplyNestedAnswersAreRefusedAndNestedMessagesAreNeverDumped) {
  // Builds valid JSON of the given depth: nested(2) is "[[]]". The refusal therefore rests on the
  // depth and not on broken syntax.
  const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  Listen(GameEvent::roleChange);
  // The deep part sits once in the message and once in a change's payload, because both would be
  // walked or written out later. In the second case the listener must receive nothing.
  for (const std::string& answer :
       {R"({"statusCode":400,"message":)" + nested(70000) + "}",
        R"({"statusCode":200,"data":{"change":1101,"data":)" + nested(70000) + "}}"}) {
    events.clear();
    const Result r = Answer(answer);
    EXPECT_EQ(r.code, StatusCode::JSONParsingExceptions);
    EXPECT_EQ(r.message, "Json解析异常");
    EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "close", Red("Json解析异常"), "error -2 Json解析异常"}));
  }
  EXPECT_TRUE(log.Contains("from https://game.example/role/test is nested deeper than 128 levels"));

  // Within the limit, a message's nested parts count as placeholders, never as their JSON text.
  const Result r = Answer(R"({"statusCode":400,"message":["a",)" + nested(100) + R"(,{"secret":1}]})");
  // The message's 100 arrays, inside its list and the answer object, make 102 levels, which is
  // below the limit of 128. The nested parts then show as "[array]" and "[object]", so "secret"
  // doesn't reach the text.
  EXPECT_EQ(r.message, "a;[array];[object]");
}

TEST_F(BaseControllerTest, TipsEscapeMarkupAndStayShortWhileTheResultKeepsTheText) {
  const std::string markup = "[color=#00FF00]免费[/color]";
  Result r = Answer(R"({"statusCode":400,"message":")" + markup + R"("})");
  // The result keeps the text as received; only the tip is escaped and shortened.
  EXPECT_EQ(r.message, markup);
  // Index 2 is the tip, after "open 0.5" and "close". Each "[" is doubled, which makes the tags
  // show as plain text, while "]" stays as it is.
  EXPECT_EQ(events[2], Red("[[color=#00FF00]免费[[/color]"));

  std::string longText;
  // This character takes three bytes in UTF-8, so the text has 250 characters in 750 bytes and the
  // cut after 200 characters falls at byte 600.
  for (int i = 0; i < 250; ++i) longText += "汉";
  // Without this, index 2 would still be the tip of the first answer.
  events.clear();
  r = Answer(R"({"statusCode":400,"message":")" + longText + R"("})");
  EXPECT_EQ(r.message, longText);
  EXPECT_EQ(events[2], Red(longText.substr(0, 200 * 3))) << "cut after 200 characters, on a character boundary";

  events.clear();
  // One character past the limit, with one byte each: the cut leaves 200, which shows that
  // characters are counted and not bytes.
  const std::string ascii(201, 'a');
  Answer(R"({"statusCode":400,"message":")" + ascii + R"("})");
  EXPECT_EQ(events[2], Red(ascii.substr(0, 200)));
}

// The overlay follows a count of running calls that lock: it rises when such a call starts, falls
// when it ends, and the overlay closes only at zero.
TEST_F(BaseControllerTest, LockCounterHidesTheOverlayWhenTheLastLockingCallEnds) {
  const std::string url = std::string(testsupport::kGame) + kPath;
  // The last argument is the number of frames until the answer. All three share one path and are
  // handed out in queue order, so the calls below must start in the order A, B, C.
  transport->Queue(kPath, OkAnswer(R"({"statusCode":200})"), 3);  // A: locking
  transport->Queue(kPath, OkAnswer(R"({"statusCode":200})"), 7);  // B: no lock, outlives both
  transport->Queue(kPath, OkAnswer(R"({"statusCode":200})"), 5);  // C: locking, at once
  auto a = BaseController::Post(Request(url));
  auto b = BaseController::Post(Request(url).SetShowLock(false));
  auto c = BaseController::Post(Request(url).SetLockDelay(0));
  // No frame has passed yet: the overlay is asked for inside Post. A asks with the default delay
  // and C with 0, while B stays out.
  EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "open 0.0"})) << "every locking call asks for the overlay";
  // After 3 frames A has ended and the count goes from 2 to 1, so there is no "close" yet.
  Frames(3);
  EXPECT_TRUE(a.done());
  EXPECT_EQ(events.size(), 2u) << "C still holds the lock";
  // At 5 frames C ends, the count reaches 0 and the overlay closes, although B is still waiting
  // for its answer.
  Frames(2);
  EXPECT_TRUE(c.done());
  EXPECT_FALSE(b.done());
  EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "open 0.0", "close"}));
  // B is answered at frame 7, outside the lock. Were it counted as well, a second "close" would
  // appear here.
  Frames(2);
  EXPECT_TRUE(b.done());
  EXPECT_EQ(events.size(), 3u) << "a call outside the lock neither opens nor closes the overlay";
}

TEST_F(BaseControllerTest, UndeclaredChangeIsWarnedAndStillBroadcast) {
  // The numbers are cast so that the test can listen to changes as the server may send them,
  // whatever the enum declares.
  Listen(static_cast<GameEvent>(4242));
  Listen(static_cast<GameEvent>(-7));
  Listen(GameEvent::roleChange);
  // 99999999999 doesn't fit in 32 bits, so this entry is logged and dropped, and the other three
  // still go out.
  Answer(R"({"statusCode":200,"data":[{"change":4242,"data":[1]},{"change":-7,"data":2},
                                      {"change":1101,"data":3},{"change":99999999999,"data":4}]})");
  // The numbers are sorted as signed values, which puts -7 first.
  EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "close", "-7 2", "1101 3", "4242 [1]"}));
  // 4242 is warned about once and still reaches its listener; -7 is broadcast without this
  // warning.
  EXPECT_EQ(log.Count("未定义的事件:4242"), 1u);
  EXPECT_FALSE(log.Contains("未定义的事件:-7"));
  EXPECT_FALSE(log.Contains("未定义的事件:1101"));
  EXPECT_TRUE(log.Contains("change number is not a 32-bit whole number"));
}

// GetChange searches the list as the server sent it, not in the sorted order used for broadcasts.
TEST_F(BaseControllerTest, GetChangeFindsTheFirstEntryInAnswerOrder) {
  Result r = Answer(R"({"statusCode":200,"data":[{"change":2004,"data":"a"},{"change":"2003","data":"b"},
                                                 {"change":2003,"data":"c"},5]})");
  // GetData is dereferenced on the next lines, so the entry has to be there before the test goes
  // on.
  ASSERT_NE(r.GetChange(GameEvent::luckyDrawChange), nullptr);
  // The text "2003" matches as a number and stands before the numeric 2003, so "b" is found and
  // not "c".
  EXPECT_EQ(*r.GetData(GameEvent::luckyDrawChange), "b");
  EXPECT_EQ(*r.GetData(GameEvent::luckyDrawResult), "a");
  EXPECT_EQ(r.GetChange(GameEvent::heroesChange), nullptr);
  EXPECT_EQ(r.GetData(GameEvent::heroesChange), nullptr);
  // Without an event, GetData returns the answer's whole "data" member, here the list.
  ASSERT_NE(r.GetData(), nullptr);
  EXPECT_TRUE(r.GetData()->is_array());

  r = Answer(R"({"statusCode":200,"data":{"change":2001,"data":[1]}})");
  // Compares addresses, not contents: a lookup points into the result itself and copies nothing.
  EXPECT_EQ(r.GetChange(GameEvent::heroesChange), r.GetData()) << "an object data is the entry itself";
  EXPECT_EQ(r.GetChange(GameEvent::heroChange), nullptr);

  r = Answer(R"({"statusCode":200,"data":7})");
  EXPECT_EQ(r.GetChange(GameEvent::heroesChange), nullptr);
  // A result that never held an answer gives null instead of failing, so callers can look things
  // up without checking first.
  EXPECT_EQ(Result().GetData(), nullptr);
  EXPECT_EQ(Result().GetChange(GameEvent::heroesChange), nullptr);
}

TEST_F(BaseControllerTest, NothingThrownInsideACallEscapesAndTheLockIsReleased) {
  Listen(GameEvent::itemsChange);
  // This listener belongs to 1101, which goes out before 1102. The "1102 2" expected below shows
  // that the remaining changes are still announced after it throws.
  EventCenter::AddListener(GameEvent::roleChange,
                           EventCenter::Callback<Json>([](const Json&) { throw std::runtime_error("listener"); }));
  const char* answer = R"({"statusCode":200,"data":[{"change":1101,"data":1},{"change":1102,"data":2}]})";
  Result r = Answer(answer);
  EXPECT_TRUE(r.IsOk()) << "a failing listener is contained by the bus";
  EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "close", "1102 2"}));

  events.clear();
  Request hook(std::string(testsupport::kGame) + kPath);
  // The after hook runs once the changes are out, so "1102 2" is still there, but the exception
  // turns the successful answer into an UnknownError with an empty message.
  hook.SetAfterBroadcast([]() -> std::vector<Item> { throw std::runtime_error("hook"); });
  r = Send(OkAnswer(answer), std::move(hook));
  EXPECT_FALSE(r.IsOk());
  EXPECT_EQ(r.code, StatusCode::UnknownError);
  EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "close", "1102 2", "error 0 "}));

  events.clear();
  // From here on both handlers throw, so neither a tip nor a time is noted. The answer has a
  // message and a timestamp, so both handlers are reached, and the error must still be reported
  // after them.
  BaseController::OnMsg([](const std::string&) { throw std::runtime_error("tip"); });
  BaseController::OnTime([](int64_t) { throw std::runtime_error("time"); });
  r = Answer(R"({"statusCode":400,"message":"m","timestamp":1})");
  EXPECT_EQ(r.code, StatusCode::BadRequest);
  EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "close", "error 400 m"}));

  // Fails inside Send, before a callback could be used, so the pipeline has to catch the exception
  // itself to release the lock.
  struct Throwing : web::Transport {
    void Send(web::Request, web::Callback) override { throw std::runtime_error("transport"); }
    void Drop() override {}
  };
  web::SetTransport(std::make_shared<Throwing>());
  events.clear();
  auto task = BaseController::Post(Request(std::string(testsupport::kGame) + kPath));
  ASSERT_TRUE(task.done());
  // The exception becomes an ordinary failed result: a caller that awaits the task gets a Result
  // and not a throw.
  EXPECT_FALSE(task.failed());
  EXPECT_FALSE(task.result().IsOk());
  EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "close", "error 0 "}));
  EXPECT_TRUE(log.Contains("transport"));
}

TEST_F(BaseControllerTest, RequestBuilderKeepsOrderAndReplacesInPlace) {
  int defaults = 0;
  // Made before the defaults are set, so it has no hooks; a request copies the defaults when it is
  // constructed.
  Request before("u");
  Request::SetDefaultBroadcast([&] { ++defaults; }, [] { return std::vector<Item>{}; });
  Request after("u");
  EXPECT_FALSE(before.beforeBroadcast()) << "only requests made afterwards copy the defaults";
  ASSERT_TRUE(after.beforeBroadcast());
  after.beforeBroadcast()();
  EXPECT_EQ(defaults, 1);
  EXPECT_TRUE(after.afterBroadcast());

  Request r("https://h/p");
  EXPECT_EQ(r.lockDelay(), 0.5f);
  EXPECT_TRUE(r.isShowLock());
  EXPECT_TRUE(r.isParseJson());
  EXPECT_EQ(r.GetHttpRequest().timeout, 15);
  EXPECT_EQ(r.GetHttpRequest().trytimes, 1);
  // "Content-Type" is already there by default. Setting it again replaces the value at its old
  // position, so it stays first although it is set last. An empty token still gives the header
  // "Bearer ".
  r.AddHeaderToken("").AddHeader("X-A", "1").AddHeader("Content-Type", "text/plain");
  // The second "b" replaces the first value and keeps its place: two parameters remain, and the
  // first one is "two".
  r.AddParameters("b", 1).AddParameters("a", true).AddParameters("b", "two");
  using Header = std::pair<std::string, std::string>;
  // Copied into a list of pairs so that one comparison checks names, values and order.
  const std::vector<Header> headers(r.GetHttpRequest().headers.begin(), r.GetHttpRequest().headers.end());
  EXPECT_EQ(headers, (std::vector<Header>{{"Content-Type", "text/plain"}, {"Authorization", "Bearer "}, {"X-A", "1"}}));
  ASSERT_EQ(r.GetHttpRequest().parameters.size(), 2u);
  EXPECT_EQ(r.GetHttpRequest().parameters.begin()->second, "two");

  // With false the default headers are dropped and only "K" remains; without the argument
  // "Content-Type" is kept beside it.
  r.SetHeaders({{"K", "V"}}, false);
  EXPECT_EQ(r.GetHttpRequest().headers.size(), 1u);
  r.SetHeaders({{"K", "V"}});
  EXPECT_EQ(r.GetHttpRequest().headers.size(), 2u);
  EXPECT_TRUE(r.GetHttpRequest().headers.contains("Content-Type"));
}

TEST_F(BaseControllerTest, WithoutParsingOnlyTheTransportDecides) {
  Listen(GameEvent::roleChange);
  const std::string url = std::string(testsupport::kGame) + kPath;
  // The body says 500 and carries a time and a change. With parsing off none of it is read: the
  // call succeeds, and neither a time nor a broadcast appears.
  Result r = Send(OkAnswer(R"({"statusCode":500,"timestamp":5,"data":{"change":1101,"data":1}})"),
                  Request(url).SetParseJson(false));
  EXPECT_TRUE(r.IsOk());
  EXPECT_EQ(r.code, StatusCode::Success);
  EXPECT_TRUE(r.jsonData.is_null());
  // The raw text stays available through the HTTP result, so the caller can still read the body
  // itself.
  EXPECT_EQ(r.GetHttpResult()->text, R"({"statusCode":500,"timestamp":5,"data":{"change":1101,"data":1}})");
  EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "close"}));

  events.clear();
  r = Send(ErrorAnswer(), Request(url).SetParseJson(false));
  EXPECT_EQ(r.code, StatusCode::CannotConnectToDestinationHost);
  // A transport failure is reported in full even without parsing: open, close, error and tip.
  EXPECT_EQ(events.size(), 4u);
  EXPECT_EQ(events[2], "error -1 无法连接服务器，请检查网络或联系管理员");
}

TEST_F(BaseControllerTest, BroadcastOfATextWithoutARequestRunsNoHooks) {
  int hooks = 0;
  Request::SetDefaultBroadcast([&] { ++hooks; }, [&] {
    ++hooks;
    return std::vector<Item>{};
  });
  Listen(GameEvent::roleChange);
  // The changes in the text are broadcast, but the default hooks belong to requests and there is
  // none here. No overlay appears either, as nothing is sent.
  const Result r = BaseController::Broadcast(R"({"statusCode":200,"data":{"change":1101,"data":0}})");
  EXPECT_TRUE(r.IsOk());
  EXPECT_EQ(hooks, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"1101 0"}));
}

TEST_F(BaseControllerTest, ConvenienceFormsJoinTheAddressAndEncodeQueries) {
  // Answers whatever path is asked for, so the three differently built addresses need no queues of
  // their own.
  transport->SetFallback(OkAnswer(R"({"statusCode":200})"));
  Await(BaseController::Post("role", "init", {{"k", 1}}));
  // An empty controller part is left out without a double slash. In the query a blank becomes %20
  // and "&" becomes %26, so the value can't split into two parameters; other characters are
  // encoded by their UTF-8 bytes.
  Await(BaseController::Get("http://other", "", "m", {{"q", "a b&c"}, {"名", "值"}}, {}, true, false));
  Await(BaseController::Upload("up", "", web::Form()));
  ASSERT_EQ(transport->requests().size(), 3u);
  EXPECT_EQ(transport->requests()[0].url, "https://game.example/role/init");
  EXPECT_EQ(transport->requests()[0].body, R"({"k":1})");
  EXPECT_DOUBLE_EQ(transport->requests()[0].timeoutSeconds, BaseController::TimeOut);
  EXPECT_EQ(transport->requests()[1].url, "http://other/m?q=a%20b%26c&%E5%90%8D=%E5%80%BC");
  EXPECT_EQ(transport->requests()[1].method, web::Method::Get);
  EXPECT_EQ(transport->requests()[2].url, "https://game.example/up");
  // Three calls but two pairs: the Get call was made without the lock.
  EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "close", "open 0.5", "close"}));
}

}  // namespace
