#pragma once
// The outcome of one call through the transport.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class HttpResult {
 public:
  HttpResult() = default;
  // A failure.
  HttpResult(bool isNetworkError, std::string error, int64_t responseCode)
      : isNetworkError(isNetworkError), error(std::move(error)), responseCode(responseCode) {}
  // A success with the answer body.
  HttpResult(std::string text, std::vector<uint8_t> data) : text(std::move(text)), data(std::move(data)) {}

  bool IsOk() const { return !isNetworkError; }

  bool isNetworkError = false;
  std::string error;          // empty on success
  int64_t responseCode = 0;   // failures only: HTTP status, 0 without one, -5 without network
  std::string text;           // success only
  std::vector<uint8_t> data;  // success only
};
