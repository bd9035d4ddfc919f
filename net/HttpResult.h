#pragma once
// The outcome of one call through the transport.
#include <cstdint>
#include <span>
#include <string>
#include <utility>

class HttpResult {
 public:
  HttpResult() = default;
  // A failure.
  HttpResult(bool isNetworkError, std::string error, int64_t responseCode)
      : isNetworkError(isNetworkError), error(std::move(error)), responseCode(responseCode) {}
  // A success with the answer body.
  explicit HttpResult(std::string text) : text(std::move(text)) {}

  bool IsOk() const { return !isNetworkError; }
  // The answer body as bytes: the same storage as `text`, valid while it is unchanged.
  std::span<const uint8_t> data() const { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }

  bool isNetworkError = false;
  std::string error;          // empty on success
  int64_t responseCode = 0;   // failures only: HTTP status, 0 without one, -5 without network
  std::string text;           // success only
};
