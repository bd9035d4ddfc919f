#pragma once
// One call as the transport sees it; the request pipeline fills it.
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "net/OrderedMap.h"
#include "platform/web/request.h"

// Request headers, in insertion order.
using HttpHeaders = OrderedMap<std::string, std::string>;
// Body members of a POST or query members of a GET, in insertion order.
using HttpParameters = OrderedMap<std::string, nlohmann::ordered_json>;
// Verdict on the server's DER-encoded certificate, asked after the standard verification passed.
using CertificateCallback = std::function<bool(const web::Bytes& certificateData)>;

class HttpRequest {
 public:
  HttpRequest() = default;
  explicit HttpRequest(std::string url) : url(std::move(url)) {}

  std::string url;
  int32_t timeout = 15;  // seconds, one attempt
  int32_t trytimes = 1;
  float loopDelay = 0;   // seconds before each further attempt
  CertificateCallback certificateCallback;
  web::DownloadHandler handler;
  HttpHeaders headers;
  HttpParameters parameters;
  web::Form form;
};
