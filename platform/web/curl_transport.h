#pragma once
// HTTP(S) over libcurl's multi interface. Nothing blocks and no thread is started: an engine
// service polls the transfers once per frame while any is in flight. TLS peer and host name
// verification are always on. Redirects are followed by the transport itself: from https only
// to https, and a request body only ever to the origin it was meant for.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/web/transport.h"

namespace web {

class CurlTransport final : public Transport {
 public:
  struct Options {
    std::string caFile;  // trust store file; empty uses the system's
    // Limits of an answer kept in memory (not of one given to a download handler): its body
    // as it arrives and after gzip or deflate decoding. A larger one fails the exchange.
    size_t maxAnswerBytes = size_t{8} << 20;
    size_t maxDecodedBytes = size_t{16} << 20;
  };

  CurlTransport();
  explicit CurlTransport(Options options);
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  void Send(Request request, Callback done) override;
  void Drop() override;

  // Advances every transfer and runs the callbacks of finished ones (the engine service).
  void Poll();
  // Blocks up to `ms` for socket activity of the transfers (tests and benchmarks; never
  // in game code).
  void Wait(int ms);
  size_t inFlight() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;  // shared so that a poll outlives a completion dropping the transport
};

}  // namespace web
