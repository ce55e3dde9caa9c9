#pragma once
// Why a request got no answer, in the user's words. libcurl's own texts speak of its
// internals ("SSL certificate problem: unable to get local issuer certificate"); these say
// what happened to the connection and, for a refused certificate, why.

#include <string>

namespace tolvane {

struct CurlFailure {
  int code = 0;                // libcurl's CURLcode
  long certificateResult = 0;  // CURLINFO_SSL_VERIFYRESULT: OpenSSL's verify result
  long osErrno = 0;            // CURLINFO_OS_ERRNO: why the connect failed
};

// The text of the SyncError for a request to `url` that failed so.
std::string NoAnswerText(const std::string& url, const CurlFailure& failure);

}  // namespace tolvane
