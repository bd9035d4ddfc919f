/*
 * Checks the HTTP call layer against a scripted transport that records the requests handed to it
 * and plays back prepared answers, so the exact method, address, headers and body can be compared.
 * The fixture installs that transport for a test, the test queues answers or sets a fallback,
 * starts a call and steps engine frames until its task is done. Time passes as frames, so pauses
 * and late answers are exact rather than dependent on the machine. The last tests leave the
 * transport aside and cover the speed arithmetic, form building and a ping through a real
 * connection attempt.
 */
#include "net/Http.h"

#include <gtest/gtest.h>

#include "net/HttpsWebRequestCert.h"
#include "platform/engine/application.h"
#include "tests/support/fixture.h"
#include "tests/support/scripted_transport.h"

namespace {

using testsupport::ErrorAnswer;
using testsupport::OkAnswer;
using testsupport::StatusAnswer;

constexpr const char* kUrl = "https://game.example/role/init";

class HttpTest : public testsupport::EngineTest {
 protected:
  // The transport goes in after the base set-up, and a new one per test means the recorded request
  // list starts empty.
  void SetUp() override {
    EngineTest::SetUp();
    transport = testsupport::ScriptedTransport::Install();
  }

  // Steps frames until the task finishes (at most `limit` frames).
  template <class T>
  T Await(const async::Task<T>& task, int limit = 600) {
    // With the default limit this gives up after 600 frames of 0.1 s, about 60 s of engine time,
    // so a task that hangs fails the test instead of blocking the run.
    for (int i = 0; i < limit && !task.done(); ++i) Frames(1, 0.1f);
    // ASSERT_ macros return without a value, so they cannot be used in a function that returns T.
    EXPECT_TRUE(task.done());
    return task.result();
  }

  std::shared_ptr<testsupport::ScriptedTransport> transport;
};

TEST_F(HttpTest, WithoutNetworkEveryCallFailsAtOnceAndSendsNothing) {
  engine::Application::SetReachability(engine::Reachability::NotReachable);
  // The network check happens inside the call itself: the task is already done before a frame has
  // been stepped. The code -5 sets this case apart from the refused and timed-out failures, which
  // report 0.
  for (auto call : {&Http::Post, &Http::Get, &Http::Upload}) {
    auto task = call(HttpRequest(kUrl));
    ASSERT_TRUE(task.done());
    const HttpResult& r = task.result();
    EXPECT_FALSE(r.IsOk());
    EXPECT_EQ(r.error, "网络未连接!");
    EXPECT_EQ(r.responseCode, -5);
  }
  EXPECT_TRUE(transport->requests().empty());
}

TEST_F(HttpTest, ReachabilityQueries) {
  struct Case {
    engine::Reachability reach;
    bool any, data, lan;
  };
  // ConnectNetwork is true for either kind of link, while the other two queries exclude each
  // other, so a mobile link must not pass as Wi-Fi or cable.
  for (const Case& c : {Case{engine::Reachability::NotReachable, false, false, false},
                        Case{engine::Reachability::ViaCarrierDataNetwork, true, true, false},
                        Case{engine::Reachability::ViaLocalAreaNetwork, true, false, true}}) {
    engine::Application::SetReachability(c.reach);
    EXPECT_EQ(Http::ConnectNetwork(), c.any);
    EXPECT_EQ(Http::ConnectDataNetwork(), c.data);
    EXPECT_EQ(Http::ConnectWifiOrCable(), c.lan);
  }
}

TEST_F(HttpTest, AttemptCountFollowsTrytimes) {
  struct Case {
    int32_t trytimes;
    size_t attempts;
  };
  // The value counts attempts in total, not repeats after the first: 3 gives three requests. Zero
  // and negative values still send one.
  for (const Case& c : {Case{0, 1}, Case{-3, 1}, Case{1, 1}, Case{2, 2}, Case{3, 3}}) {
    // A new transport per row restarts the count at zero; otherwise the row for 2 would also count
    // the requests of the rows before it.
    transport = testsupport::ScriptedTransport::Install();
    transport->SetFallback(StatusAnswer(500, R"({"statusCode":500})"));
    HttpRequest info(kUrl);
    info.trytimes = c.trytimes;
    const HttpResult r = Await(Http::Post(info));
    EXPECT_EQ(transport->Count("/role/init"), c.attempts) << "trytimes " << c.trytimes;
    EXPECT_FALSE(r.IsOk());
    EXPECT_EQ(r.responseCode, 500);
    EXPECT_TRUE(r.text.empty()) << "a failed answer's body is not handed on";
    EXPECT_TRUE(r.data().empty());
  }
}

TEST_F(HttpTest, StopsAtTheFirstSuccessAndReportsNoStatus) {
  // Answers leave the queue in order, so the first attempt times out and the second succeeds. The
  // third permitted attempt must not happen, hence two requests although trytimes is 3.
  transport->Queue("/role/init", ErrorAnswer(web::kTimeout));
  transport->Queue("/role/init", OkAnswer(R"({"statusCode":200})"));
  HttpRequest info(kUrl);
  info.trytimes = 3;
  const HttpResult r = Await(Http::Post(info));
  EXPECT_EQ(transport->requests().size(), 2u);
  EXPECT_TRUE(r.IsOk());
  EXPECT_EQ(r.text, R"({"statusCode":200})");
  EXPECT_EQ(std::string(r.data().begin(), r.data().end()), r.text);
  // Equal addresses prove that data() looks into the storage of text, so it must not be used after
  // the result is gone.
  EXPECT_EQ(static_cast<const void*>(r.data().data()), static_cast<const void*>(r.text.data())) << "one copy";
  // A successful call leaves the status at 0, so callers have to ask IsOk() and cannot compare
  // with 200.
  EXPECT_EQ(r.responseCode, 0);
  EXPECT_TRUE(r.error.empty());
}

TEST_F(HttpTest, PauseBetweenAttemptsIsEngineTime) {
  struct Case {
    float loopDelay;
    int framesBeforeSecond;  // frames of 0.1 s after the first failure arrives
  };
  // A pause of 0.5 s takes five frames of 0.1 s. Zero and negative delays mean no pause: the
  // second request leaves in the same frame in which the first failure arrives.
  for (const Case& c : {Case{0.5f, 5}, Case{-1.0f, 0}, Case{0.0f, 0}}) {
    transport = testsupport::ScriptedTransport::Install();
    transport->SetFallback(ErrorAnswer());
    HttpRequest info(kUrl);
    info.trytimes = 2;
    info.loopDelay = c.loopDelay;
    auto task = Http::Post(info);
    Frames(1, 0.1f);  // the first failure arrives and the pause starts
    EXPECT_EQ(transport->requests().size(), c.framesBeforeSecond == 0 ? 2u : 1u) << c.loopDelay;
    if (c.framesBeforeSecond > 0) {
      // Four frames bring the pause to 0.4 s, where a second request would be too early; the fifth
      // frame completes it.
      Frames(c.framesBeforeSecond - 1, 0.1f);
      EXPECT_EQ(transport->requests().size(), 1u) << c.loopDelay;
      Frames(1, 0.1f);
      EXPECT_EQ(transport->requests().size(), 2u) << c.loopDelay;
    }
    // The call is run to its end before the next row replaces the transport.
    Await(task);
  }
}

TEST_F(HttpTest, FailedAnswersMapToErrorTextAndStatus) {
  struct Case {
    const char* name;
    web::Response answer;
    std::string error;
    int64_t code;
  };
  const std::string page = "<html><body>502 Bad Gateway</body></html>";
  // A body that begins with the lower-case tag becomes the error text, and the status is then
  // reported as 0, not 502. One leading space or an upper-case tag is enough to fall back to the
  // status line and its code. Failures without an answer keep the transport's text and code 0.
  const Case cases[] = {
      {"status with JSON body", StatusAnswer(500, R"({"message":"boom"})"), "HTTP/1.1 500", 500},
      {"HTML page replaces the text", StatusAnswer(502, page), page, 0},
      {"page not at the very start", StatusAnswer(502, " " + page), "HTTP/1.1 502", 502},
      {"upper-case tag is not a page", StatusAnswer(503, "<HTML></HTML>"), "HTTP/1.1 503", 503},
      {"refused", ErrorAnswer(), std::string(web::kCannotConnect), 0},
      {"time-out", ErrorAnswer(web::kTimeout), std::string(web::kTimeout), 0},
  };
  for (const Case& c : cases) {
    transport->Queue("/role/init", c.answer);
    const HttpResult r = Await(Http::Post(HttpRequest(kUrl)));
    EXPECT_TRUE(r.isNetworkError) << c.name;
    EXPECT_EQ(r.error, c.error) << c.name;
    EXPECT_EQ(r.responseCode, c.code) << c.name;
    EXPECT_TRUE(r.text.empty()) << c.name;
  }
}

TEST_F(HttpTest, PostSendsParametersAsOrderedJsonWithHeadersInOrder) {
  transport->SetFallback(OkAnswer("{}"));
  HttpRequest info(kUrl);
  info.headers["Content-Type"] = "application/json;charset=utf-8";
  info.headers["Authorization"] = "Bearer t";
  info.headers["Content-Type"] = "text/plain";  // replaced in place
  info.parameters["zeta"] = 1;
  info.parameters["alpha"] = true;
  info.parameters["名字"] = "文本";
  info.parameters["list"] = {3, 1, 2};
  info.timeout = 7;
  Await(Http::Post(info));
  Await(Http::Post(HttpRequest(kUrl)));

  ASSERT_EQ(transport->requests().size(), 2u);
  // Taken after both calls have finished, so no request is added to the list while the reference
  // is held.
  const web::Request& sent = transport->requests()[0];
  EXPECT_EQ(sent.method, web::Method::Post);
  EXPECT_EQ(sent.url, kUrl);
  EXPECT_EQ(sent.body, R"({"zeta":1,"alpha":true,"名字":"文本","list":[3,1,2]})");
  using Header = std::pair<std::string, std::string>;
  EXPECT_EQ(sent.headers, (std::vector<Header>{{"Content-Type", "text/plain"}, {"Authorization", "Bearer t"}}));
  EXPECT_DOUBLE_EQ(sent.timeoutSeconds, 7);
  EXPECT_FALSE(sent.certificateHandler);
  EXPECT_TRUE(transport->requests()[1].body.empty()) << "no parameters, no body";
}

TEST_F(HttpTest, ParametersThatAreNotValidTextFailTheCallWithoutSending) {
  HttpRequest info(kUrl);
  // The bytes 0xff and 0xfe cannot occur in UTF-8, so no JSON text exists for this value. The call
  // has to end as an ordinary failed result with a log line, not as an exception reaching the
  // caller.
  info.parameters["name"] = std::string("\xff\xfe");
  const HttpResult r = Await(Http::Post(info));
  EXPECT_FALSE(r.IsOk());
  EXPECT_EQ(r.responseCode, 0);
  EXPECT_TRUE(transport->requests().empty());
  EXPECT_TRUE(log.Contains("cannot be written as JSON"));
}

// Member names of every kind come out as the JSON writer writes them; a name that is not valid
// text fails the call like such a value does.
TEST_F(HttpTest, ParameterNamesAreWrittenAsJsonWritesThem) {
  transport->SetFallback(OkAnswer("{}"));
  const std::string names[] = {"plain", "with \"quote\"", "back\\slash", "tab\there", std::string("\x01ctl"),
                               "名字", "del\x7f", "", "a/b", "line\nbreak"};
  HttpRequest info(kUrl);
  nlohmann::ordered_json expected = nlohmann::ordered_json::object();
  int n = 0;
  for (const std::string& name : names) {
    info.parameters[name] = n;
    // The increment comes after both assignments, so the two objects hold the same number under
    // the same name and in the same order; dump() then supplies the expected escaping.
    expected[name] = n++;
  }
  Await(Http::Post(info));
  ASSERT_EQ(transport->requests().size(), 1u);
  EXPECT_EQ(transport->requests()[0].body, expected.dump());

  HttpRequest bad(kUrl);
  // 0xc3 opens a two-byte UTF-8 sequence, but "(" is no continuation byte, so the name is invalid
  // text.
  bad.parameters[std::string("\xc3(")] = 1;
  const HttpResult r = Await(Http::Post(bad));
  EXPECT_FALSE(r.IsOk());
  EXPECT_EQ(transport->requests().size(), 1u) << "nothing sent";
}

TEST_F(HttpTest, GetBuildsAnEncodedQueryString) {
  struct Case {
    std::string url;
    HttpParameters parameters;
    std::string sent;
  };
  // The rows fix the joining and the value formats. No parameters add no "?", and an address that
  // already has a query is continued with "&". Names and values are percent-encoded by UTF-8 byte,
  // so 名 becomes %E5%90%8D, while "-._~" stays as it is. Booleans become True and False, 2.0 loses
  // its fraction, and null leaves an empty value.
  const Case cases[] = {
      {"http://h/p", {}, "http://h/p"},
      {"http://h/p", {{"a", 1}, {"b", "x"}}, "http://h/p?a=1&b=x"},
      {"http://h/p", {{"q", "a b&c=d?#"}, {"名", "值"}, {"on", true}, {"off", false}, {"n", 2.0}, {"r", 2.5},
                      {"none", nullptr}},
       "http://h/p?q=a%20b%26c%3Dd%3F%23&%E5%90%8D=%E5%80%BC&on=True&off=False&n=2&r=2.5&none="},
      {"http://h/p?v=2", {{"k", "-._~"}}, "http://h/p?v=2&k=-._~"},
  };
  transport->SetFallback(OkAnswer(""));
  for (const Case& c : cases) {
    HttpRequest info(c.url);
    info.parameters = c.parameters;
    Await(Http::Get(info));
    ASSERT_FALSE(transport->requests().empty());
    EXPECT_EQ(transport->requests().back().url, c.sent);
    EXPECT_EQ(transport->requests().back().method, web::Method::Get);
    EXPECT_TRUE(transport->requests().back().body.empty());
  }
}

TEST_F(HttpTest, GetInstallsTheDownloadHandlerAndUploadSendsTheForm) {
  transport->SetFallback(OkAnswer(""));
  std::string received;
  HttpRequest get(kUrl);
  get.handler = [&](std::string_view chunk) {
    received += chunk;
    return true;
  };
  Await(Http::Get(get));
  ASSERT_TRUE(transport->requests().back().downloadHandler);
  // Calling the recorded handler by hand shows that the caller's own function reached the request.
  transport->requests().back().downloadHandler("abc");
  EXPECT_EQ(received, "abc");

  HttpRequest upload(kUrl);
  upload.form.AddField("k", "v");
  // Upload sends the form alone: this parameter must turn up neither as a form part nor in the
  // body.
  upload.parameters["ignored"] = 1;
  upload.headers["X-A"] = "1";
  Await(Http::Upload(upload));
  const web::Request& sent = transport->requests().back();
  EXPECT_EQ(sent.method, web::Method::Post);
  ASSERT_TRUE(sent.form);
  ASSERT_EQ(sent.form->parts().size(), 1u);
  EXPECT_EQ(sent.form->parts()[0].name, "k");
  EXPECT_TRUE(sent.body.empty());
  EXPECT_EQ(sent.headers.size(), 1u);
}

TEST_F(HttpTest, CertificateCallbackBecomesAnExtraCheck) {
  transport->SetFallback(OkAnswer(""));
  std::vector<web::Bytes> seen;
  HttpRequest info(kUrl);
  // The answer depends on the length alone, so a two-byte certificate passes and a one-byte one
  // fails, which shows that the callback's verdict is what the handler returns.
  info.certificateCallback = [&](const web::Bytes& der) {
    seen.push_back(der);
    return der.size() == 2;
  };
  Await(Http::Post(info));
  auto handler = transport->requests().back().certificateHandler;
  ASSERT_TRUE(handler);
  EXPECT_TRUE(handler->ValidateCertificate({1, 2}));
  EXPECT_FALSE(handler->ValidateCertificate({1}));
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_TRUE(HttpsWebRequestCert().ValidateCertificate({1})) << "without a callback the standard verdict stands";
}

TEST_F(HttpTest, SeveralCallsInFlightKeepTheirOwnAnswers) {
  // The last argument sets how many frames the answer takes. The call started first finishes last,
  // so answers matched by order of arrival would be swapped.
  transport->Queue("/a", OkAnswer("A"), 3);
  transport->Queue("/b", OkAnswer("B"), 1);
  auto a = Http::Post(HttpRequest("http://h/a"));
  auto b = Http::Post(HttpRequest("http://h/b"));
  Frames(1);
  EXPECT_FALSE(a.done());
  ASSERT_TRUE(b.done());
  EXPECT_EQ(b.result().text, "B");
  EXPECT_EQ(Await(a).text, "A");
}

// A different marker sits in the query, a header, a parameter and the answer body, so a leak shows
// which part got into the log. The address may be logged, but without its query.
TEST_F(HttpTest, FailureLogNamesTheAddressButNoSecrets) {
  transport->SetFallback(StatusAnswer(401, "secret-answer"));
  HttpRequest info("https://game.example/user/login?token=secret-query");
  info.headers["Authorization"] = "Bearer secret-token";
  info.parameters["password"] = "secret-digest";
  Await(Http::Post(info));
  EXPECT_TRUE(log.Contains("https://game.example/user/login"));
  for (const char* secret : {"secret-query", "secret-token", "secret-digest", "secret-answer"})
    EXPECT_FALSE(log.Contains(secret)) << secret;
}

TEST(HttpFormat, NormalizedNetSpeed) {
  struct Case {
    int64_t ms, size, speed;
  };
  // The speed is size * 1000 / ms, rounded down: 10 bytes in 3 ms give 3333. Times below 1 ms
  // count as 1, which avoids dividing by zero, and a result too large for 64 bits stops at
  // INT64_MAX.
  const Case cases[] = {
      {1000, 5000, 5000}, {3, 10, 3333}, {1, 7, 7000}, {0, 7, 7000}, {-4, 7, 7000},
      {2, 7, 3500},       {1000, INT64_MAX / 100, INT64_MAX / 100},  // size * 1000 needs more than 64 bits
      {1, INT64_MAX, INT64_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(Http::NormalizedNetSpeed(c.ms, c.size), c.speed) << c.ms << " " << c.size;
}

// The file goes last although it was inserted first, and fileName becomes the name of that part
// instead of a field of its own, so four parameters give three parts.
TEST_F(HttpTest, SetWWWFormAddsTextFieldsThenTheFile) {
  HttpParameters parameters;
  parameters["file"] = nlohmann::ordered_json::binary({0, 1, 255});
  parameters["id"] = 7;
  parameters["fileName"] = "a.png";
  parameters["who"] = "me";
  web::Form form;
  Http::SetWWWForm(form, parameters);
  ASSERT_EQ(form.parts().size(), 3u);
  EXPECT_EQ(form.parts()[0].name, "id");
  EXPECT_EQ(form.parts()[0].data, "7");
  EXPECT_EQ(form.parts()[1].name, "who");
  const web::FormPart& file = form.parts()[2];
  EXPECT_TRUE(file.file);
  EXPECT_EQ(file.name, "file");
  EXPECT_EQ(file.fileName, "a.png");
  // The length is given because the data starts with a zero byte, at which a plain C string would
  // end.
  EXPECT_EQ(file.data, std::string("\x00\x01\xff", 3));

  web::Form other;
  // Text under "file" is refused with a log line, and no part is added for it.
  Http::SetWWWForm(other, {{"file", "not bytes"}});
  EXPECT_TRUE(other.empty());
  EXPECT_TRUE(log.Contains("not a byte array"));
}

TEST_F(HttpTest, NetSpeedPingAnswersFromAConnectionAttempt) {
  // The elapsed time varies between machines, so any value from 0 up is accepted.
  const int32_t loopback = Await(Http::NetSpeedPing("127.0.0.1"));
  EXPECT_GE(loopback, 0);
  // An address that cannot be parsed is answered with -1 at once, without waiting for a frame.
  const async::Task<int32_t> invalid = Http::NetSpeedPing("not an address");
  ASSERT_TRUE(invalid.done());
  EXPECT_EQ(invalid.result(), -1);
}

}  // namespace
