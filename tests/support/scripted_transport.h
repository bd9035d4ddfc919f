#pragma once
// A transport for pipeline tests: answers come from a script per address or path, in a chosen
// frame, and every request is recorded. Install() makes it the current transport until the
// next engine reset.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/transport.h"

namespace testsupport {

web::Response OkAnswer(std::string body);
web::Response StatusAnswer(int64_t status, std::string body = "");
web::Response ErrorAnswer(std::string_view error = web::kCannotConnect);

class ScriptedTransport final : public web::Transport {
 public:
  static std::shared_ptr<ScriptedTransport> Install();
  ~ScriptedTransport() override;

  // Queues an answer for `target`: a path ("/role/init") matches every address with that path,
  // anything else the whole address without its query. Answers are used once, in order; it is
  // delivered in the frame `afterFrames` frames after the send (always in a later poll).
  void Queue(std::string target, web::Response response, int afterFrames = 1);
  // The answer to requests that no script matches (default: a refused connection).
  void SetFallback(web::Response response) { fallback_ = std::move(response); }

  const std::vector<web::Request>& requests() const { return requests_; }
  size_t Count(std::string_view target) const;
  // Requests sent and not yet answered.
  size_t pending() const { return inFlight_.size(); }

  void Send(web::Request request, web::Callback done) override;
  void Drop() override;

 private:
  struct Scripted {
    std::string target;
    web::Response response;
    int afterFrames;
  };
  struct InFlight {
    web::Callback done;
    web::Response response;
    int64_t dueFrame;
  };
  void Poll();
  void StopPolling();

  std::vector<Scripted> script_;
  std::vector<InFlight> inFlight_;
  std::vector<web::Request> requests_;
  web::Response fallback_ = ErrorAnswer();
  int serviceId_ = 0;
};

// The path of an address: "/" when it has none.
std::string PathOf(std::string_view url);

}  // namespace testsupport
