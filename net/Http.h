#pragma once
// The HTTP utility under every server call: POST with a JSON body, GET with a query string,
// multipart upload, attempts and pauses, network reachability and size formatting.
#include <cstdint>
#include <string>

#include "net/HttpRequest.h"
#include "net/HttpResult.h"
#include "platform/async/task.h"

class Http {
 public:
  // Parameter names that SetWWWForm treats specially.
  static inline const std::string FILE = "file";
  static inline const std::string FILENAME = "fileName";

  // Each completes on the main thread with the outcome of the last attempt. The request is
  // read at once: `info` need not outlive the call.
  static async::Task<HttpResult> Post(const HttpRequest& info);
  static async::Task<HttpResult> Get(const HttpRequest& info);
  static async::Task<HttpResult> Upload(const HttpRequest& info);

  static bool ConnectNetwork();
  static bool ConnectDataNetwork();
  static bool ConnectWifiOrCable();

  // Milliseconds to answer a connection attempt at `ip`, -1 when none came within `timeout` s.
  static async::Task<int32_t> NetSpeedPing(std::string ip, float timeout = 1.0f);
  // Bytes per second.
  static int64_t NormalizedNetSpeed(int64_t ms, int64_t size);
  static std::string GetFormatSize(int64_t size, std::string space = "");

  // Adds every parameter but FILE and FILENAME as a text field, then the bytes under FILE as
  // the file part "file", named by FILENAME.
  static void SetWWWForm(web::Form& form, const HttpParameters& parameters);
};
