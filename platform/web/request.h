#pragma once
// One HTTP exchange as the transports see it: what to send and what came back.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace web {

using Bytes = std::vector<uint8_t>;

// An extra verdict on the server's certificate. It is asked only after the standard
// verification has accepted the chain, so it can refuse a connection but never admit one.
class CertificateHandler {
 public:
  virtual ~CertificateHandler() = default;
  // `certificateData`: the server's own certificate, DER-encoded.
  virtual bool ValidateCertificate(const Bytes& certificateData) = 0;
};

// Receives the body of an answer in chunks as it arrives; false aborts the exchange.
using DownloadHandler = std::function<bool(std::string_view chunk)>;

struct FormPart {
  std::string name;
  std::string data;
  std::string fileName;     // set for file parts
  std::string contentType;  // file parts only; empty gives application/octet-stream
  bool file = false;
};

// A multipart/form-data body.
class Form {
 public:
  void AddField(std::string name, std::string value);
  void AddBinaryData(std::string name, const Bytes& data, std::string fileName, std::string contentType = "");
  const std::vector<FormPart>& parts() const { return parts_; }
  bool empty() const { return parts_.empty(); }

 private:
  std::vector<FormPart> parts_;
};

enum class Method { Get, Post };

struct Request {
  Method method = Method::Get;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // sent in this order
  std::string body;                                          // raw POST body (ignored with a form)
  std::shared_ptr<const Form> form;                          // multipart POST when set
  double timeoutSeconds = 0;                                 // whole exchange; 0 or less: none
  std::shared_ptr<CertificateHandler> certificateHandler;
  DownloadHandler downloadHandler;  // when set, the body goes here instead of Response::body
};

enum class Outcome {
  Success,
  ConnectionError,      // no whole answer: refused, unreachable, time-out, TLS failure, cut off,
                        // a refused redirect
  ProtocolError,        // an answer with an HTTP error status (400 and above)
  DataProcessingError,  // the download handler refused the data, or the answer was too large
};

// Error text of a refused or unreachable destination.
inline constexpr std::string_view kCannotConnect = "Cannot connect to destination host";
inline constexpr std::string_view kTimeout = "Request timeout";
// An answer above the transport's size limits.
inline constexpr std::string_view kAnswerTooLarge = "Answer too large";
// A redirect that would leave https or carry the body to another origin.
inline constexpr std::string_view kRedirectRefused = "Redirect refused";

struct Response {
  Outcome outcome = Outcome::ConnectionError;
  int64_t status = 0;  // HTTP status of a whole answer; 0 when none arrived whole
  std::string error;   // empty on success
  std::string body;    // also for failed statuses

  bool ok() const { return outcome == Outcome::Success; }
};

// The address without its query and fragment, for log lines.
std::string RedactedUrl(std::string_view url);

}  // namespace web
