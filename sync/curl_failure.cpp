/*
 * Turns the numbers that a failed libcurl transfer leaves behind into one sentence for the user.
 * NoAnswerText picks the wording by the CURLcode, and two codes look further: a failed connect
 * asks ConnectWhy about the socket's errno, and a refused certificate asks CertificateWhy about
 * the verify result. The other codes leave those two fields unread. Nothing here keeps state or
 * throws a SyncError itself; the transport wraps the text in one.
 */
#include "sync/curl_failure.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include <cerrno>
#include <cstring>

#include "exchange/input_limits.h"
#include "sync/curl_transport.h"
#include "sync/url.h"

namespace tolvane {
namespace {

// OpenSSL's verify results mean this only when libcurl speaks TLS through OpenSSL.
bool VerifiedByOpenSsl() {
  // Only the start of the version text counts: "OpenSSL/3.0.2" passes, "GnuTLS/3.7.3" does not,
  // and neither does a libcurl built without TLS, whose ssl_version is null.
  const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
  return v && v->ssl_version && std::strncmp(v->ssl_version, "OpenSSL", 7) == 0;
}

// With another TLS library the number cannot be read as an X509_V_ code, so it is not looked at
// and the general text is given.
std::string CertificateWhy(long result, const std::string& host) {
  if (!VerifiedByOpenSsl()) return "it could not be verified";
  switch (result) {
    // The chain was trusted: libcurl's own check of the name failed.
    case X509_V_OK:
    case X509_V_ERR_HOSTNAME_MISMATCH: return "it is made out to another name than " + host;
    case X509_V_ERR_CERT_HAS_EXPIRED: return "it has expired";
    case X509_V_ERR_CERT_NOT_YET_VALID: return "it is not valid yet (is this computer's clock right?)";
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT: return "it is self-signed, and this computer does not trust it";
    // These four differ in where the chain broke off, but come to the same for the user: no path
    // led to a trusted root.
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
      return "it comes from an authority that this computer does not trust";
    case X509_V_ERR_CERT_REVOKED: return "it has been revoked";
    default: return "it could not be verified";
  }
}

// An errno of 0, the default in CurlFailure, or one not listed gets the general text.
std::string ConnectWhy(long osErrno) {
  if (osErrno == ECONNREFUSED) return "the connection was refused: no server listens there";
  if (osErrno == ENETUNREACH || osErrno == EHOSTUNREACH) return "the network does not reach it";
  return "no connection could be made";
}

}  // namespace

std::string NoAnswerText(const std::string& url, const CurlFailure& f) {
  const std::string origin = OriginOf(url);
  const std::string none = "no answer from " + origin + ": ";
  switch (static_cast<CURLcode>(f.code)) {
    case CURLE_OPERATION_TIMEDOUT: return none + "it did not answer in time";
    case CURLE_COULDNT_RESOLVE_HOST:
      return none + "no server is called " + HostOfUrl(url) + " (the name is not found: is the address right, and the network up?)";
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_PROXY: return none + "the proxy set for this computer could not be used";
    case CURLE_COULDNT_CONNECT: return none + ConnectWhy(f.osErrno);
    case CURLE_PEER_FAILED_VERIFICATION:
      return none + "its certificate was refused: " + CertificateWhy(f.certificateResult, HostOfUrl(url));
    // The fault lies in a file on this computer, not in the server's certificate, so
    // CertificateWhy is not asked.
    case CURLE_SSL_CACERT_BADFILE:
      return none + "its certificate was refused: this computer's list of trusted authorities cannot be read";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT: return none + "the secure connection (TLS) failed";
    // The body's callback refuses only what goes over the cap.
    case CURLE_WRITE_ERROR:
    // TakeBody returns 0 once a body would pass kMaxAnswer (512 << 20 = 536,870,912 bytes), and
    // libcurl reports that short count as a write error. A body of exactly that size is still
    // taken.
    case CURLE_FILESIZE_EXCEEDED:
      return "the answer from " + origin + " is larger than " + MiBText(kMaxAnswer) + ", more than an address book holds";
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3: return none + "the connection was cut off before the answer was complete";
    case CURLE_GOT_NOTHING: return none + "it closed the connection without answering";
    case CURLE_BAD_CONTENT_ENCODING: return "the answer from " + origin + " is compressed wrongly";
    case CURLE_WEIRD_SERVER_REPLY: return none + "it does not speak HTTP";
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return "not an address: " + ShownUrl(url);
    case CURLE_OUT_OF_MEMORY: return none + "this computer ran out of memory";
    // Comes from CheckStop during a transfer, or from SendAll, which fills in this code itself
    // when it sees the stop flag; both read the same to the user.
    case CURLE_ABORTED_BY_CALLBACK: return "stopped";
    default: return none + "the request failed (libcurl's error " + std::to_string(f.code) + ")";
  }
}

}  // namespace tolvane
