// End-to-end tests of the libcurl transport against servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "core/ZipHelper.h"
#include "net/Http.h"
#include "platform/engine/engine.h"
#include "platform/web/curl_transport.h"
#include "tests/support/fixture.h"
#include "tests/support/scripted_server.h"
#include "tests/support/web_wait.h"

namespace {

using testsupport::ServerAnswer;

// Sends real HTTP and HTTPS requests over loopback sockets and checks both ends: what the server
// received and what the caller got back. A test usually scripts the answers of a local server,
// sends through web::Fetch or the Http layer above it, and runs frames until the task is done,
// because completions are delivered inside the frame loop. The fixture installs a new transport
// before a test and keeps a pointer to it in `curl`, which the waiting helper is handed; a test
// that needs other options replaces both together. The redirect and TLS fixtures further down
// build on this one, adding a table-driven check and a test certificate.
class WebTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    curl = std::make_shared<web::CurlTransport>();
    web::SetTransport(curl);
  }

  // Runs frames until the task is done or `seconds` have passed. It uses EXPECT because gtest's
  // ASSERT macros return without a value and so do not compile in a function that returns T. A
  // test of a request's own time limit must pass a larger `seconds`, or the wait ends before that
  // limit shows.
  template <class T>
  T Await(const async::Task<T>& task, double seconds = 5) {
    EXPECT_TRUE(testsupport::FramesUntil([&] { return task.done(); }, curl.get(), seconds));
    return task.result();
  }

  // Sets no headers, so a test sees exactly what the transport adds on its own. The redirect check
  // also starts from this request and then overwrites the method.
  web::Request Post(std::string url, std::string body = "") {
    web::Request r;
    r.method = web::Method::Post;
    r.url = std::move(url);
    r.body = std::move(body);
    r.timeoutSeconds = 5;
    return r;
  }

  // Must be the same object that was given to web::SetTransport: waits are handed this pointer,
  // and inFlight() is read from it.
  std::shared_ptr<web::CurlTransport> curl;
};

TEST_F(WebTest, HeadersArriveInOrderAndLargeBodiesWithoutExpectContinue) {
  testsupport::RawServer raw;
  // The body is 3 << 20 = 3145728 bytes. It has to be large because libcurl by itself adds
  // "Expect: 100-continue" only to big HTTP/1.1 posts, so a short body would not show whether that
  // header is suppressed.
  web::Request r = Post(raw.Url("/role/init"), std::string(3 << 20, 'x'));
  // The order is deliberately not alphabetical: a sorted container would send Alpha,
  // Authorization, Content-Type, Zeta and fail the position check below.
  r.headers = {{"Zeta", "1"}, {"Content-Type", "application/json;charset=utf-8"}, {"Alpha", "2"}, {"Authorization", "Bearer "}};
  const web::Response answer = Await(web::Fetch(r));
  EXPECT_TRUE(answer.ok()) << answer.error;
  EXPECT_EQ(answer.body, "ok");

  ASSERT_EQ(raw.heads().size(), 1u);
  const std::string head = raw.heads()[0];
  EXPECT_TRUE(head.starts_with("POST /role/init HTTP/1.1\r\n")) << head;
  // Each needle begins with the line break before it, so it matches only at the start of a header
  // line. The last one stops after "Bearer", which leaves open whether the trailing blank
  // survives.
  const size_t zeta = head.find("\r\nZeta: 1\r\n"), type = head.find("\r\nContent-Type: application/json;charset=utf-8\r\n"),
               alpha = head.find("\r\nAlpha: 2\r\n"), auth = head.find("\r\nAuthorization: Bearer");
  // The presence checks must be fatal: npos is larger than any position, so a missing
  // Authorization would otherwise still satisfy alpha < auth.
  ASSERT_NE(zeta, std::string::npos) << head;
  ASSERT_NE(type, std::string::npos) << head;
  ASSERT_NE(alpha, std::string::npos) << head;
  ASSERT_NE(auth, std::string::npos) << "a header with an empty value is still sent";
  EXPECT_TRUE(zeta < type && type < alpha && alpha < auth) << head;
  EXPECT_EQ(head.find("Expect"), std::string::npos) << head;
  EXPECT_EQ(raw.bodies()[0].size(), size_t{3} << 20);
}

// The request asks once for the encodings the transport decodes, unless the caller asked itself.
TEST_F(WebTest, AcceptEncodingIsSentOnceAndTheCallersOwnWins) {
  // Counts occurrences by searching again one character past each hit, until find returns npos.
  auto count = [](const std::string& head, const std::string& what) {
    size_t n = 0;
    for (size_t at = head.find(what); at != std::string::npos; at = head.find(what, at + 1)) ++n;
    return n;
  };
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> headers;
    const char* expected;  // the value the server must see
  };
  const Case cases[] = {
      {"default", {{"Content-Type", "application/json;charset=utf-8"}}, "deflate, gzip"},
      {"the caller's own", {{"accept-encoding", "identity"}}, "identity"},
  };
  for (const Case& c : cases) {
    testsupport::RawServer raw;
    web::Request r = Post(raw.Url("/p"), "{}");
    r.headers = c.headers;
    const web::Response answer = Await(web::Fetch(r));
    EXPECT_TRUE(answer.ok()) << c.what << ": " << answer.error;
    ASSERT_EQ(raw.heads().size(), 1u) << c.what;
    std::string head = raw.heads()[0];
    // Header names are case-insensitive, so the whole head is lowered before the search; the
    // needles and expected values are lower case already. The parameter is an unsigned char
    // because std::tolower is undefined for negative values.
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char ch) { return std::tolower(ch); });
    EXPECT_EQ(count(head, "\r\naccept-encoding:"), 1u) << c.what << ": " << head;
    EXPECT_NE(head.find(std::string("\r\naccept-encoding: ") + c.expected), std::string::npos) << c.what << ": " << head;
  }
}

// libcurl labels a post as application/x-www-form-urlencoded when no type is given, so the
// transport has to take that header out. An empty body must still announce its length as 0.
TEST_F(WebTest, RawPostWithoutContentTypeGetsNoFormType) {
  testsupport::RawServer raw;
  Await(web::Fetch(Post(raw.Url("/p"))));
  ASSERT_EQ(raw.heads().size(), 1u);
  EXPECT_EQ(raw.heads()[0].find("Content-Type"), std::string::npos) << raw.heads()[0];
  EXPECT_NE(raw.heads()[0].find("Content-Length: 0"), std::string::npos) << raw.heads()[0];
}

TEST_F(WebTest, HeadersThatWouldSplitTheRequestAreRefused) {
  testsupport::ScriptedServer server;
  web::Request r = Post(server.Url("/p"));
  // The line break inside the value would end the Authorization line and make X-Injected a header
  // of its own. The whole request is refused rather than cleaned up, so the server sees nothing.
  r.headers = {{"Authorization", "Bearer x\r\nX-Injected: 1"}};
  const web::Response answer = Await(web::Fetch(r));
  EXPECT_FALSE(answer.ok());
  EXPECT_EQ(server.requests().size(), 0u);
}

// At this level a failed status is a ProtocolError that keeps the status, the status line and the
// body. The Http layer treats the same answer differently: its retry test expects an empty text.
TEST_F(WebTest, FailedStatusKeepsStatusLineAndBody) {
  testsupport::ScriptedServer server;
  // The scripted fields are the status, the body, the content type, a delay, and whether the
  // connection is cut before the body ends; the redirect tests add extra headers as a sixth.
  server.Script("/x", {500, R"({"statusCode":500})", "application/json", 0, false});
  const web::Response answer = Await(web::Fetch(Post(server.Url("/x"))));
  EXPECT_EQ(answer.outcome, web::Outcome::ProtocolError);
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.error, "HTTP/1.1 500 Internal Server Error");
  EXPECT_EQ(answer.body, R"({"statusCode":500})");
}

// The parameters become a JSON body: 42 stays a number rather than a string, and the non-ASCII
// name is sent as plain UTF-8 without escapes.
TEST_F(WebTest, HttpPostRoundTrip) {
  testsupport::ScriptedServer server;
  server.Script("/role/init", {200, R"({"statusCode":200,"data":{"change":103,"data":"t"}})", "application/json", 0, false});
  HttpRequest info(server.Url("/role/init"));
  info.headers["Content-Type"] = "application/json;charset=utf-8";
  info.headers["Authorization"] = "Bearer abc";
  info.parameters["id"] = 42;
  info.parameters["name"] = "玩家";
  const HttpResult r = Await(Http::Post(info));
  EXPECT_TRUE(r.IsOk()) << r.error;
  EXPECT_EQ(r.text, R"({"statusCode":200,"data":{"change":103,"data":"t"}})");
  // A success leaves responseCode at 0, not 200; the retry test below shows it filled for a failed
  // status.
  EXPECT_EQ(r.responseCode, 0);

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, R"({"id":42,"name":"玩家"})");
  EXPECT_EQ(requests[0].Header("Authorization"), "Bearer abc");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/json;charset=utf-8");
}

TEST_F(WebTest, HttpRetriesAFailedStatusAndDropsItsBody) {
  testsupport::ScriptedServer server;
  for (int i = 0; i < 3; ++i) server.Script("/Role/fightNumber", {500, R"({"statusCode":500})", "application/json", 0, false});
  HttpRequest info(server.Url("/Role/fightNumber"));
  // This counts attempts in total, not extra ones: three failures mean exactly three requests.
  info.trytimes = 3;
  const HttpResult r = Await(Http::Post(info));
  EXPECT_EQ(server.Count("/Role/fightNumber"), 3u);
  EXPECT_TRUE(r.isNetworkError);
  EXPECT_EQ(r.responseCode, 500);
  EXPECT_EQ(r.error, "HTTP/1.1 500 Internal Server Error");
  EXPECT_TRUE(r.text.empty());

  // Answers scripted for one path are used in order, so the first attempt gets 503 and the second
  // 200. The call stops at the first success, which leaves two requests although three were
  // allowed.
  server.Script("/retry", {503, "busy", "text/plain", 0, false});
  server.Script("/retry", {200, "fine", "text/plain", 0, false});
  HttpRequest again(server.Url("/retry"));
  again.trytimes = 3;
  const HttpResult second = Await(Http::Post(again));
  EXPECT_TRUE(second.IsOk());
  EXPECT_EQ(second.text, "fine");
  EXPECT_EQ(server.Count("/retry"), 2u);
}

TEST_F(WebTest, HtmlErrorPageBecomesTheErrorText) {
  testsupport::ScriptedServer server;
  const std::string page = "<html><body><h1>502 Bad Gateway</h1></body></html>";
  server.Script("/p", {502, page, "text/html", 0, false});
  const HttpResult r = Await(Http::Post(HttpRequest(server.Url("/p"))));
  EXPECT_TRUE(r.isNetworkError);
  // An HTML page replaces the status line as the error text, and the code stays 0, unlike the JSON
  // 500 above, which reports both its status line and its code.
  EXPECT_EQ(r.error, page);
  EXPECT_EQ(r.responseCode, 0);
}

TEST_F(WebTest, ClosedPortCannotConnect) {
  testsupport::ClosedPort closed;
  const HttpResult r = Await(Http::Post(HttpRequest(closed.Url("/user/login"))));
  EXPECT_TRUE(r.isNetworkError);
  EXPECT_EQ(r.error, "Cannot connect to destination host");
  EXPECT_EQ(r.responseCode, 0);
}

TEST_F(WebTest, AttemptTimesOut) {
  testsupport::ScriptedServer server;
  server.Script("/slow", {200, "late", "text/plain", 3000, false});
  web::Request r = Post(server.Url("/slow"));
  r.timeoutSeconds = 0.2;
  // The wait of 3 seconds is longer than the request's 0.2, so it is the request's own limit that
  // ends the task.
  const web::Response answer = Await(web::Fetch(r), 3);
  EXPECT_EQ(answer.outcome, web::Outcome::ConnectionError);
  EXPECT_EQ(answer.error, "Request timeout");
}

TEST_F(WebTest, ConnectionCutBeforeTheBodyEndsIsAFailure) {
  testsupport::ScriptedServer server;
  // The last field cuts the connection. Status 200 has arrived by then, but the result must not
  // show it as an answer, and the partial text is dropped.
  server.Script("/cut", {200, R"({"statusCode":20)", "application/json", 0, true});
  const HttpResult r = Await(Http::Post(HttpRequest(server.Url("/cut"))));
  EXPECT_TRUE(r.isNetworkError);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(r.responseCode, 0) << "the status line alone is no answer";
  EXPECT_TRUE(r.text.empty());
}

TEST_F(WebTest, ATimeOutAfterTheStatusLineReportsNoStatus) {
  // The head announces 100 bytes but only 17 follow, so the body cannot complete, and the
  // one-second timeout has to end the call before the wait of 4 seconds does.
  testsupport::RawServer raw({{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"statusCode\":200", 3000}});
  HttpRequest info(raw.Url("/p"));
  info.timeout = 1;
  const HttpResult r = Await(Http::Post(info), 4);
  EXPECT_TRUE(r.isNetworkError);
  EXPECT_EQ(r.error, "Request timeout");
  EXPECT_EQ(r.responseCode, 0);
  EXPECT_TRUE(r.text.empty());
}

// Answers above the transport's limits, with and without a length, plain and gzip-encoded.
TEST_F(WebTest, AnswersAboveTheSizeLimitsFail) {
  // The second option limits the bytes as received, here 65536, and the third the bytes after
  // decoding, here 262144.
  curl = std::make_shared<web::CurlTransport>(web::CurlTransport::Options{"", 64 << 10, 256 << 10});
  web::SetTransport(curl);
  // One repeated byte packs extremely well: even 1 MiB shrinks far below the 64 KiB receive limit,
  // so only the limit on decoded bytes can refuse it.
  auto gzip = [](size_t size) {
    const ZipHelper::Bytes packed = ZipHelper::Compress(ZipHelper::Bytes(size, '0'));
    return std::string(packed.begin(), packed.end());
  };
  // The length is that of the body as sent, so for gzip it is the packed size. `extra` must end
  // with its own line break, since the next header follows directly.
  auto sized = [](const std::string& body, const std::string& extra = "") {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
           "Connection: close\r\n\r\n" + body;
  };
  // Sends the body as a single chunk, its size in hex: 100 << 10 = 102400 is written as 19000.
  // With no length in the head, the limit can only be noticed while the data arrives.
  auto chunked = [](const std::string& body) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx", body.size());
    return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + std::string(size) +
           "\r\n" + body + "\r\n0\r\n\r\n";
  };
  const std::string gzipped = "Content-Encoding: gzip\r\n";
  struct Case {
    const char* what;
    std::string answer;
    size_t kept;  // 0: too large
  };
  // 65536 bytes pass and 65537 fail, so the limit itself is allowed. The 204800 decoded bytes of
  // the fourth case exceed the receive limit but not the decoding limit, which shows that the two
  // are counted separately.
  const Case cases[] = {
      {"at the limit", sized(std::string(64 << 10, 'a')), 64 << 10},
      {"length above the limit", sized(std::string((64 << 10) + 1, 'a')), 0},
      {"no length, above the limit", chunked(std::string(100 << 10, 'a')), 0},
      {"gzip within both limits", sized(gzip(200 << 10), gzipped), 200 << 10},
      {"gzip decoding above the limit", sized(gzip(1 << 20), gzipped), 0},
  };
  for (const Case& c : cases) {
    testsupport::RawServer raw({{c.answer, 0}});
    const HttpResult r = Await(Http::Post(HttpRequest(raw.Url("/p"))));
    if (c.kept) {
      EXPECT_TRUE(r.IsOk()) << c.what << ": " << r.error;
      EXPECT_EQ(r.text.size(), c.kept) << c.what;
    } else {
      EXPECT_TRUE(r.isNetworkError) << c.what;
      EXPECT_EQ(r.error, web::kAnswerTooLarge) << c.what;
      EXPECT_EQ(r.responseCode, 0) << c.what;
      EXPECT_TRUE(r.text.empty()) << c.what;
    }
  }
}

TEST_F(WebTest, GetQueryValuesArriveIntact) {
  testsupport::ScriptedServer server;
  server.Script("/search", {200, "[]", "application/json", 0, false});
  HttpRequest info(server.Url("/search"));
  // Sent unescaped, this value would fall apart at the "&" into q and a second parameter c, and
  // the "+" could be read as a blank.
  info.parameters["q"] = "a b&c=d+e";
  info.parameters["名"] = "值";
  info.parameters["n"] = 5;
  const HttpResult r = Await(Http::Get(info));
  EXPECT_TRUE(r.IsOk()) << r.error;
  EXPECT_EQ(r.text, "[]");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/search");
  using Query = std::multimap<std::string, std::string>;
  // A multimap sorts by key, so the order in which the parameters were sent is not checked. The
  // number 5 arrives as text.
  EXPECT_EQ(requests[0].query, (Query{{"n", "5"}, {"q", "a b&c=d+e"}, {"名", "值"}}));
}

TEST_F(WebTest, DownloadHandlerReceivesTheBodyAndMayRefuseIt) {
  testsupport::ScriptedServer server;
  const std::string big(200000, 'z');
  server.Script("/file", {200, big, "application/octet-stream", 0, false});
  server.Script("/file", {200, big, "application/octet-stream", 0, false});
  std::string received;
  HttpRequest info(server.Url("/file"));
  info.handler = [&](std::string_view chunk) {
    received += chunk;
    return true;
  };
  const HttpResult ok = Await(Http::Get(info));
  EXPECT_TRUE(ok.IsOk());
  EXPECT_EQ(received, big);
  EXPECT_TRUE(ok.text.empty()) << "the handler took the body";

  // Returning false stops the transfer, and the call then counts as a network error even though
  // the server answered 200. The second scripted answer serves this call.
  info.handler = [](std::string_view) { return false; };
  const HttpResult refused = Await(Http::Get(info));
  EXPECT_TRUE(refused.isNetworkError);
}

// A libcurl handle keeps its options until they are reset, so a reused one could pass on a method,
// body, header, handler or size limit. The calls alternate between plain posts, a GET, a form and
// downloads so that such a leftover would show in the next request.
TEST_F(WebTest, ReusedHandlesCarryNothingOverFromOneKindOfCallToTheNext) {
  curl = std::make_shared<web::CurlTransport>(web::CurlTransport::Options{"", 1024, 1024});
  web::SetTransport(curl);
  testsupport::ScriptedServer server(nullptr, true);
  const std::string big(4096, 'b');
  for (const char* path : {"/a", "/get", "/up", "/file", "/b"}) server.Script(path, {200, "ok"});
  // The second answer for this path: the first download gets "ok", the next one 4096 bytes, four
  // times the limit of 1024 set above.
  server.Script("/file", {200, big});
  server.Script("/big", {200, big});

  web::Request a = Post(server.Url("/a"), R"({"k":1})");
  a.headers = {{"X-First", "1"}};
  EXPECT_TRUE(Await(web::Fetch(a)).ok());
  web::Request get;
  get.url = server.Url("/get");
  EXPECT_TRUE(Await(web::Fetch(get)).ok());
  web::Request up = Post(server.Url("/up"));
  auto form = std::make_shared<web::Form>();
  form->AddField("f", "v");
  up.form = form;
  EXPECT_TRUE(Await(web::Fetch(up)).ok());
  web::Request file;
  file.url = server.Url("/file");
  std::string received;
  file.downloadHandler = [&](std::string_view chunk) {
    received += chunk;
    return true;
  };
  EXPECT_TRUE(Await(web::Fetch(file)).ok());
  EXPECT_TRUE(Await(web::Fetch(file)).ok());
  EXPECT_EQ(received, "ok" + big) << "a handler takes any size";
  // The same 4096 bytes that a handler just accepted must fail here, where the transport collects
  // the body itself.
  const web::Response capped = Await(web::Fetch(Post(server.Url("/big"))));
  EXPECT_EQ(capped.error, web::kAnswerTooLarge) << "the size limit is back after a download";
  web::Request b = Post(server.Url("/b"), "x");
  b.headers = {{"X-Second", "2"}};
  EXPECT_TRUE(Await(web::Fetch(b)).ok());

  const auto requests = server.requests();
  // Fatal, because the loop below indexes the seven expected rows by request number and the last
  // check reads requests[6].
  ASSERT_EQ(requests.size(), 7u);
  const struct {
    const char* method;
    const char* path;
    // A null body is not compared: the form's multipart body contains a generated boundary, so its
    // number of parts is checked after the loop instead.
    const char* body;
  } expected[] = {{"POST", "/a", R"({"k":1})"}, {"GET", "/get", ""}, {"POST", "/up", nullptr}, {"GET", "/file", ""},
                  {"GET", "/file", ""},         {"POST", "/big", ""}, {"POST", "/b", "x"}};
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].method, expected[i].method) << i;
    EXPECT_EQ(requests[i].path, expected[i].path) << i;
    if (expected[i].body) {
      EXPECT_EQ(requests[i].body, expected[i].body) << i;
    }
    EXPECT_EQ(requests[i].HasHeader("X-First"), i == 0) << i;
  }
  EXPECT_EQ(requests[2].parts.size(), 1u);
  EXPECT_EQ(requests[6].Header("X-Second"), "2");
}

TEST_F(WebTest, UploadSendsAMultipartBodyWhateverContentTypeWasSet) {
  testsupport::ScriptedServer server;
  server.Script("/upload", {200, "done", "text/plain", 0, false});
  HttpRequest info(server.Url("/upload"));
  info.headers["Content-Type"] = "application/json;charset=utf-8";  // as every pipeline request has
  // Three parameters give two parts: fileName is not sent as a field but becomes the file name of
  // the binary part. The bytes are a zero, both line break characters and 255, which text handling
  // would damage.
  HttpParameters parameters{{"id", 9}, {"fileName", "shot.png"}, {"file", nlohmann::ordered_json::binary({0, 10, 13, 255})}};
  Http::SetWWWForm(info.form, parameters);
  const HttpResult r = Await(Http::Upload(info));
  EXPECT_TRUE(r.IsOk()) << r.error;
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].Header("Content-Type").starts_with("multipart/form-data; boundary="));
  ASSERT_EQ(requests[0].parts.size(), 2u);
  // Looks parts up by name so that their order does not matter. A missing one comes back empty and
  // fails the comparisons below.
  const auto byName = [&](const std::string& name) {
    for (const auto& p : requests[0].parts)
      if (p.name == name) return p;
    return testsupport::RecordedPart{};
  };
  EXPECT_EQ(byName("id").content, "9");
  const auto file = byName("file");
  EXPECT_EQ(file.fileName, "shot.png");
  // The length is given explicitly because the content starts with a zero byte, where a plain C
  // string would end.
  EXPECT_EQ(file.content, std::string("\x00\x0a\x0d\xff", 4));
  EXPECT_EQ(file.contentType, "application/octet-stream");
}

// The slow request is sent first but answered last, so the expected order "fast", "slow" is that
// of arrival, not of sending.
TEST_F(WebTest, CompletionsRunInsideTheFrameLoopInSendOrderOfArrival) {
  testsupport::ScriptedServer server;
  server.Script("/slow", {200, "slow", "text/plain", 150, false});
  server.Script("/fast", {200, "fast", "text/plain", 0, false});
  std::vector<std::string> order;
  bool inStep = true;
  for (const char* path : {"/slow", "/fast"}) {
    web::Send(Post(server.Url(path)), [&](web::Response r) {
      // Once false it stays false, so a single completion outside the frame loop fails the test.
      inStep = inStep && engine::Engine::inStep();
      order.push_back(r.body);
    });
  }
  EXPECT_TRUE(order.empty()) << "never inside Send";
  EXPECT_TRUE(testsupport::FramesUntil([&] { return order.size() == 2; }, curl.get()));
  EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
  EXPECT_TRUE(inStep);
  EXPECT_EQ(curl->inFlight(), 0u);
}

TEST_F(WebTest, EngineResetDropsCallsInFlight) {
  testsupport::ScriptedServer server;
  server.Script("/slow", {200, "late", "text/plain", 300, false});
  bool called = false;
  web::Send(Post(server.Url("/slow")), [&](web::Response) { called = true; });
  // Lets the request get under way while its delayed answer is still outstanding, so that Reset
  // has a call to drop.
  Frames(2);
  EXPECT_EQ(curl->inFlight(), 1u);
  engine::Engine::Reset();
  EXPECT_EQ(curl->inFlight(), 0u);
  Frames(2);
  EXPECT_FALSE(called);
}

TEST_F(WebTest, DefaultTransportIsLibcurl) {
  // Null selects the default transport. `curl` is no longer the installed one, so this test waits
  // without it instead of using Await.
  web::SetTransport(nullptr);
  testsupport::ScriptedServer server;
  server.Script("/p", {200, "hi", "text/plain", 0, false});
  const auto task = Http::Post(HttpRequest(server.Url("/p")));
  ASSERT_TRUE(testsupport::FramesUntil([&] { return task.done(); }));
  EXPECT_EQ(task.result().text, "hi");
}

// Where a redirect may lead a request, and what it carries there.
struct RedirectCase {
  const char* what;
  web::Method method;
  int status;
  const char* to;  // "same", "other" (another port) or "plain" (http)
  bool followed;
  // Read only for followed cases; the refused ones leave it empty.
  const char* method_there;  // when followed
  // Whether the body "secret=1" and the Authorization header reach the target.
  bool bodyThere, tokenThere;
};

class WebRedirectTest : public WebTest {
 protected:
  // Sends each case from `start` and checks what arrived at its target.
  void Check(testsupport::ScriptedServer& start, testsupport::ScriptedServer& other,
             testsupport::ScriptedServer* plain, const std::vector<RedirectCase>& cases) {
    int n = 0;
    for (const RedirectCase& c : cases) {
      // Each case has its own numbered pair of paths, such as /start1 and /to1, so its arrival can
      // be told apart from those of other cases on the same servers.
      const std::string path = "/to" + std::to_string(++n);
      // `plain` may be null as long as no case names "plain" as its target.
      testsupport::ScriptedServer& target = std::string(c.to) == "same" ? start : std::string(c.to) == "other" ? other : *plain;
      target.Script(path, {200, "arrived", "text/plain"});
      start.Script("/start" + std::to_string(n), {c.status, "", "text/plain", 0, false, {{"Location", target.Url(path)}}});
      web::Request r = Post(start.Url("/start" + std::to_string(n)), c.method == web::Method::Post ? "secret=1" : "");
      r.method = c.method;
      r.headers = {{"Content-Type", "text/plain"}, {"Authorization", "Bearer token"}};
      const web::Response answer = Await(web::Fetch(r));
      const auto arrived = target.requests();
      const auto at = std::find_if(arrived.begin(), arrived.end(), [&](const auto& q) { return q.path == path; });
      // A refusal has to happen before anything is sent: the target must not have seen the path,
      // whatever error the caller gets.
      if (!c.followed) {
        EXPECT_FALSE(answer.ok()) << c.what;
        EXPECT_EQ(answer.error, web::kRedirectRefused) << c.what;
        EXPECT_EQ(at, arrived.end()) << c.what << ": nothing reaches the target";
        continue;
      }
      EXPECT_TRUE(answer.ok()) << c.what << ": " << answer.error;
      EXPECT_EQ(answer.body, "arrived") << c.what;
      // Must be fatal, since `at` is dereferenced next.
      ASSERT_NE(at, arrived.end()) << c.what;
      EXPECT_EQ(at->method, c.method_there) << c.what;
      EXPECT_EQ(at->body, c.bodyThere ? "secret=1" : "") << c.what;
      EXPECT_EQ(at->HasHeader("Authorization"), c.tokenThere) << c.what;
    }
  }
};

TEST_F(WebRedirectTest, ABodyOrTokenNeverFollowsToAnotherOrigin) {
  testsupport::ScriptedServer start, other;
  using M = web::Method;
  // The other server differs only in its port, which already makes another origin. 307 and 308
  // repeat the method and body, so a POST is refused there, while 302 and 303 turn it into a GET
  // without a body and may go on. The token stays with the origin: the 303 case keeps it, and the
  // followed cases to the other server lose it.
  Check(start, other, nullptr,
        {
            {"307 POST, same origin", M::Post, 307, "same", true, "POST", true, true},
            {"308 POST, same origin", M::Post, 308, "same", true, "POST", true, true},
            {"307 POST, another origin", M::Post, 307, "other", false, "", false, false},
            {"308 POST, another origin", M::Post, 308, "other", false, "", false, false},
            {"302 POST, another origin: GET without body or token", M::Post, 302, "other", true, "GET", false, false},
            {"303 POST, same origin: GET with the token", M::Post, 303, "same", true, "GET", false, true},
            {"307 GET, another origin: without the token", M::Get, 307, "other", true, "GET", false, false},
        });
}

TEST_F(WebRedirectTest, EndlessRedirectsEnd) {
  testsupport::ScriptedServer server;
  // More answers are scripted than the transport may use, so the chain ends by its limit and not
  // because the server runs out.
  for (int i = 0; i < 20; ++i)
    server.Script("/loop", {302, "", "text/plain", 0, false, {{"Location", server.Url("/loop")}}});
  const web::Response answer = Await(web::Fetch(Post(server.Url("/loop"))));
  EXPECT_EQ(answer.error, web::kRedirectRefused);
  EXPECT_EQ(server.Count("/loop"), 9u) << "the request and eight redirects";
}

class WebTlsTest : public WebTest {
 protected:
  // Created once for the suite and shared by its tests; TearDownTestSuite releases it.
  static void SetUpTestSuite() { identity = testsupport::TlsIdentity::Create(); }
  static void TearDownTestSuite() { identity.reset(); }

  // A transport that trusts the test certificate.
  void TrustTestCertificate() {
    const std::string file = TempDir() + "/ca.pem";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // transport is given its path.
    std::ofstream(file) << identity->pem;
    curl = std::make_shared<web::CurlTransport>(web::CurlTransport::Options{file});
    web::SetTransport(curl);
  }

  static inline std::shared_ptr<const testsupport::TlsIdentity> identity;
};

TEST_F(WebTlsTest, UntrustedServerIsRefusedEvenWhenTheCallbackWouldAccept) {
  testsupport::ScriptedServer server(identity);
  int asked = 0;
  HttpRequest info(server.Url("/p"));
  // The callback is an additional check after normal verification and cannot replace it: an
  // untrusted certificate fails first, so the callback is not even asked.
  info.certificateCallback = [&](const web::Bytes&) {
    ++asked;
    return true;
  };
  const HttpResult withCallback = Await(Http::Post(info));
  const HttpResult without = Await(Http::Post(HttpRequest(server.Url("/p"))));
  for (const HttpResult* r : {&withCallback, &without}) {
    EXPECT_TRUE(r->isNetworkError);
    // The server is reachable, so the error must differ from the one for a closed port.
    EXPECT_NE(r->error, "Cannot connect to destination host");
  }
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(WebTlsTest, TrustedServerPassesAndTheCallbackMayStillRefuse) {
  TrustTestCertificate();
  testsupport::ScriptedServer server(identity);
  server.Script("/p", {200, "secure", "text/plain", 0, false});
  // Two answers are enough for three calls: the last one is refused during connection set-up and
  // sends no request.
  server.Script("/p", {200, "secure", "text/plain", 0, false});

  const HttpResult plain = Await(Http::Post(HttpRequest(server.Url("/p"))));
  EXPECT_TRUE(plain.IsOk()) << plain.error;
  EXPECT_EQ(plain.text, "secure");

  web::Bytes seen;
  HttpRequest accepting(server.Url("/p"));
  accepting.certificateCallback = [&](const web::Bytes& der) {
    seen = der;
    return true;
  };
  EXPECT_TRUE(Await(Http::Post(accepting)).IsOk());
  // The callback is handed the server's certificate in its binary DER form.
  EXPECT_EQ(seen, identity->der);

  HttpRequest refusing(server.Url("/p"));
  refusing.certificateCallback = [](const web::Bytes&) { return false; };
  const HttpResult refused = Await(Http::Post(refusing));
  EXPECT_TRUE(refused.isNetworkError);
  EXPECT_EQ(server.Count("/p"), 2u) << "nothing is sent to a refused server";
}

}  // namespace

namespace {

// Takes Check from the redirect fixture rather than deriving from WebTlsTest, and therefore holds
// a certificate of its own.
class WebTlsRedirectTest : public WebRedirectTest {
 protected:
  static void SetUpTestSuite() { identity = testsupport::TlsIdentity::Create(); }
  static void TearDownTestSuite() { identity.reset(); }
  static inline std::shared_ptr<const testsupport::TlsIdentity> identity;
};

TEST_F(WebTlsRedirectTest, RedirectsFromHttpsGoOnlyToHttps) {
  const std::string file = TempDir() + "/ca.pem";
  std::ofstream(file) << identity->pem;
  curl = std::make_shared<web::CurlTransport>(web::CurlTransport::Options{file});
  web::SetTransport(curl);
  // Both HTTPS servers use the same certificate, so the transport trusts either one, and a refusal
  // below comes from the redirect rules. `plain` has no certificate and speaks http.
  testsupport::ScriptedServer start(identity), other(identity), plain;
  using M = web::Method;
  // Leaving https is refused whatever the method: even the 302 POST, which would arrive as a GET
  // without body or token, does not go on. Between https servers the rules of the plain redirect
  // test apply.
  Check(start, other, &plain,
        {
            {"307 POST to http", M::Post, 307, "plain", false, "", false, false},
            {"302 POST to http", M::Post, 302, "plain", false, "", false, false},
            {"301 GET to http", M::Get, 301, "plain", false, "", false, false},
            {"307 POST to https, same origin", M::Post, 307, "same", true, "POST", true, true},
            {"302 GET to https, another origin", M::Get, 302, "other", true, "GET", false, false},
        });
  // Check looks only for each case's own path; this makes sure that no other request reached the
  // http server either.
  EXPECT_TRUE(plain.requests().empty());
}

}  // namespace
