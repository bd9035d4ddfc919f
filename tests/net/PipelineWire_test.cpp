// The pipeline end to end over libcurl against servers on 127.0.0.1.
#include <gtest/gtest.h>

#include "core/ZipHelper.h"
#include "net/BaseController.h"
#include "net/EmailController.h"
#include "net/RoleController.h"
#include "net/UserController.h"
#include "platform/web/curl_transport.h"
#include "tests/net/pipeline_fixture.h"
#include "tests/support/scripted_server.h"
#include "tests/support/web_wait.h"

namespace {

using testsupport::ServerAnswer;
using Json = nlohmann::ordered_json;

class PipelineWireTest : public testsupport::PipelineTest {
 protected:
  // The curl transport is set after the base set-up, so nothing done there can replace it.
  void SetUp() override {
    PipelineTest::SetUp();
    curl = std::make_shared<web::CurlTransport>();
    web::SetTransport(curl);
  }

  // The limit is in seconds because real sockets decide when an answer arrives; a fixed number of
  // frames would not do. The transport is handed over along with the condition to wait for.
  Result Await(const async::Task<Result>& task, double seconds = 5) {
    EXPECT_TRUE(testsupport::FramesUntil([&] { return task.done(); }, curl.get(), seconds));
    return task.result();
  }

  std::shared_ptr<web::CurlTransport> curl;
};

TEST_F(PipelineWireTest, HeadersAndBodyArriveAndTheAnswerIsBroadcast) {
  testsupport::ScriptedServer server;
  // Both base addresses point to the same server, so the recorded path tells the role and user
  // calls apart.
  testsupport::UseServers(server.Url(""), server.Url(""));
  // The answer nests two "data" objects. The number in "change" selects the event, and listeners
  // get the inner object alone, here the one with playerName.
  server.Script("/Role/changeName",
                {200, R"({"statusCode":200,"timestamp":1767614400000,"data":{"change":1101,"data":{"playerName":"小明"}}})"});
  server.Script("/user/login", {200, R"({"statusCode":200,"data":{"token":"t","openId":"o"}})"});
  std::string seen;
  EventCenter::AddListener(GameEvent::roleChange, EventCenter::Callback<Json>([&](const Json& d) { seen = d.dump(); }));
  // Set before both calls, so the missing header on the login request is a decision of the
  // pipeline and not a missing token.
  BaseController::SetAccessToken("tok-1");

  const Result r = Await(RoleController::ChangeName("小明"));
  EXPECT_TRUE(r.IsOk());
  EXPECT_EQ(seen, R"({"playerName":"小明"})");
  const Result login = Await(UserController::Login("acc", "pw123456"));
  EXPECT_TRUE(login.IsOk());
  EXPECT_EQ((*login.GetData())["openId"], "o");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/Role/changeName");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/json;charset=utf-8");
  EXPECT_EQ(requests[0].Header("Authorization"), "Bearer tok-1");
  EXPECT_EQ(requests[0].body, R"({"name":"小明"})");
  EXPECT_EQ(requests[1].path, "/user/login");
  EXPECT_FALSE(requests[1].HasHeader("Authorization")) << "the user centre gets no access token";
  // The password must not leave the client as typed.
  EXPECT_EQ(requests[1].body, R"({"account":"acc","password":"EE6B78C2DBF04AF5"})");
  // There is one open and close pair per call, but a single time event, because the login answer
  // carries no timestamp.
  EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "close", "time 1767614400000", "open 0.5", "close"}));
}

TEST_F(PipelineWireTest, ServerErrorIsRetriedAndItsBodyDropped) {
  testsupport::ScriptedServer server;
  testsupport::UseServers(server.Url(""), server.Url(""));
  // The body would count as a success and announce a role change if it were parsed. With status
  // 500 it has to be ignored, which the zero announcements prove.
  const std::string body = R"({"statusCode":200,"data":{"change":1101,"data":{}}})";
  for (int i = 0; i < 3; ++i) server.Script("/Role/fightNumber", {500, body});
  int announced = 0;
  EventCenter::AddListener(GameEvent::roleChange, EventCenter::Callback<Json>([&](const Json&) { ++announced; }));

  const Result r = Await(RoleController::FightNumber(7, "report"));
  EXPECT_EQ(server.Count("/Role/fightNumber"), 3u);
  EXPECT_EQ(r.code, StatusCode::InternalServerError);
  EXPECT_EQ(r.message, "HTTP/1.1 500 Internal Server Error");
  EXPECT_TRUE(r.jsonData.is_null());
  EXPECT_EQ(announced, 0);
  // The three attempts share one lock and one error report; the player sees neither the repeats
  // nor three messages.
  EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "close", "error 500 HTTP/1.1 500 Internal Server Error",
                                              Red("HTTP/1.1 500 Internal Server Error")}));
}

TEST_F(PipelineWireTest, ClosedPortCannotConnect) {
  // This object has to outlive the call, since it stands for the port that refuses the connection.
  testsupport::ClosedPort closed;
  testsupport::UseServers(closed.Url(""), closed.Url(""));
  const Result r = Await(RoleController::GetBalloon());
  const std::string text = "无法连接服务器，请检查网络或联系管理员";
  EXPECT_EQ(r.code, StatusCode::CannotConnectToDestinationHost);
  // The player gets this fixed text in place of the transport's own wording, and the failure has
  // its own code, unlike a time-out.
  EXPECT_EQ(r.message, text);
  EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "close", "error -1 " + text, Red(text)}));
}

TEST_F(PipelineWireTest, SlowServerTimesOut) {
  testsupport::ScriptedServer server;
  // The answer is held back for 1500 ms while the request allows 1 s, so the time-out comes first
  // by half a second.
  server.Script("/slow", {200, R"({"statusCode":200})", "application/json", 1500});
  const Result r = Await(BaseController::Post(Request(server.Url("/slow")).SetTimeout(1)));
  EXPECT_EQ(r.code, StatusCode::UnknownError);
  EXPECT_EQ(r.message, "Request timeout");
  EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "close", "error 0 Request timeout", Red("Request timeout")}));
}

TEST_F(PipelineWireTest, HtmlErrorPageBecomesTheMessage) {
  testsupport::ScriptedServer server;
  testsupport::UseServers(server.Url(""), server.Url(""));
  const std::string page = "<html><body><h1>502 Bad Gateway</h1></body></html>";
  server.Script("/email/getList", {502, page, "text/html"});
  const Result r = Await(EmailController::GetList());
  // The page replaces the error text and the status 502 is lost on the way, so the code is the
  // unknown one and the event shows 0.
  EXPECT_EQ(r.code, StatusCode::UnknownError);
  EXPECT_EQ(r.message, page);
  EXPECT_EQ(events, (std::vector<std::string>{"error 0 " + page, Red(page)})) << "the mail poll shows no lock";
}

// A transfer that fails after "200" arrived is a failure with no status, through the error path.
TEST_F(PipelineWireTest, AFailureAfterTheStatusLineIsNoSuccess) {
  // This is one byte more than 16 MiB of spaces, which compress to very little. The size on the
  // wire is harmless, so the limit must apply to the decoded data.
  const ZipHelper::Bytes bomb = ZipHelper::Compress(ZipHelper::Bytes((16 << 20) + 1, ' '));
  struct Case {
    const char* what;
    std::string answer;
    int holdMs;
    std::string message;
  };
  // The first two rows promise 100 bytes but send 17. The first then ends the connection; the
  // second holds it for 3000 ms, beyond the request's 1 s limit. An empty message means that the
  // wording is not fixed by this test.
  const Case cases[] = {
      {"cut off", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"statusCode\":200", 0, ""},
      {"timed out", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"statusCode\":200", 3000, "Request timeout"},
      {"decoded size above the limit",
       "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + std::to_string(bomb.size()) + "\r\n\r\n" +
           std::string(bomb.begin(), bomb.end()),
       0, std::string(web::kAnswerTooLarge)},
  };
  for (const Case& c : cases) {
    // Events pile up in the fixture, so without this the second row would be compared with those
    // of the first as well.
    events.clear();
    testsupport::RawServer raw({{c.answer, c.holdMs}});
    const Result r = Await(BaseController::Post(Request(raw.Url("/role/init")).SetTimeout(1)), 4);
    EXPECT_FALSE(r.IsOk()) << c.what;
    EXPECT_EQ(r.code, StatusCode::UnknownError) << c.what;
    if (!c.message.empty()) {
      EXPECT_EQ(r.message, c.message) << c.what;
    }
    EXPECT_FALSE(r.message.empty()) << c.what;
    // Built from the message in the result, so even where its wording is left open, the log event
    // and the player's notice must both carry the same text.
    EXPECT_EQ(events, (std::vector<std::string>{"open 0.5", "close", "error 0 " + r.message, Red(r.message)})) << c.what;
  }
}

}  // namespace
