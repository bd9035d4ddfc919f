#pragma once
// The certificate handler of a call that carries a certificate callback.
#include <utility>

#include "net/HttpRequest.h"
#include "platform/web/request.h"

class HttpsWebRequestCert : public web::CertificateHandler {
 public:
  HttpsWebRequestCert() = default;
  explicit HttpsWebRequestCert(CertificateCallback cb) : certificateCb(std::move(cb)) {}

  // Asked only once the standard verification has accepted the server: without a callback
  // that verdict stands; with one, the callback may still refuse.
  bool ValidateCertificate(const web::Bytes& certificateData) override {
    return certificateCb ? certificateCb(certificateData) : true;
  }

 private:
  CertificateCallback certificateCb;
};
