#include "platform/web/transport.h"

#include "platform/engine/engine.h"
#include "platform/web/curl_transport.h"

namespace web {
namespace {

struct State {
  std::shared_ptr<Transport> standard;
  std::shared_ptr<Transport> current;
};

State& S() {
  static State* s = [] {
    auto* state = new State();  // never destroyed: outlives static destructors
    engine::Engine::AddResetHook([] { Reset(); });
    return state;
  }();
  return *s;
}

Transport& Standard() {
  State& s = S();
  if (!s.standard) s.standard = std::make_shared<CurlTransport>();
  return *s.standard;
}

}  // namespace

void Form::AddField(std::string name, std::string value) {
  parts_.push_back({std::move(name), std::move(value), "", "", false});
}

void Form::AddBinaryData(std::string name, const Bytes& data, std::string fileName, std::string contentType) {
  parts_.push_back({std::move(name), std::string(data.begin(), data.end()), std::move(fileName),
                    std::move(contentType), true});
}

std::string RedactedUrl(std::string_view url) { return std::string(url.substr(0, url.find_first_of("?#"))); }

Transport& CurrentTransport() {
  State& s = S();
  return s.current ? *s.current : Standard();
}

void SetTransport(std::shared_ptr<Transport> transport) {
  State& s = S();
  if (s.current && s.current != transport) s.current->Drop();
  s.current = std::move(transport);
}

void Reset() {
  State& s = S();
  if (s.current) s.current->Drop();
  s.current.reset();
  if (s.standard) s.standard->Drop();
}

void Send(Request request, Callback done) { CurrentTransport().Send(std::move(request), std::move(done)); }

async::Task<Response> Fetch(Request request) {
  async::Completion<Response> completion;
  auto task = completion.task();
  Send(std::move(request), [completion](Response response) mutable { completion.SetResult(std::move(response)); });
  return task;
}

}  // namespace web
