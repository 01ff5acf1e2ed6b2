#include "Platform/Net/TrustAnchors.h"

#include "Platform/Net/NetError.h"

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace platform::net {

namespace {

constexpr const char* kDebianCAFile = "/etc/ssl/certs/ca-certificates.crt";

std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

// The system's CA bundle: the Debian location, else the one libcurl was built with; empty if neither.
std::string systemAuthorities() {
    if (auto bundle = readFile(kDebianCAFile)) return *bundle;
    const auto* info = curl_version_info(CURLVERSION_NOW);
    if (info && info->age >= CURLVERSION_NINTH && info->cainfo) {
        if (auto bundle = readFile(info->cainfo)) return *bundle;
    }
    return {};
}

// Whether `pem` is one or more certificates and nothing damaged.
bool holdsCertificates(const std::string& pem) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    if (!bio) return false;
    ERR_clear_error();
    int count = 0;
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        X509_free(certificate);
        ++count;
    }
    // Reading stops with "no start line" at the end of the text; any other error means damage.
    const unsigned long error = ERR_peek_last_error();
    const bool cleanEnd = ERR_GET_REASON(error) == PEM_R_NO_START_LINE;
    ERR_clear_error();
    return count > 0 && cleanEnd;
}

}  // namespace

std::optional<std::string> trustBundle(const URLSessionConfiguration& configuration) {
    if (!configuration.extraTrustAnchorPEM && !configuration.extraTrustAnchorFile) return std::nullopt;
    std::string extra;
    if (configuration.extraTrustAnchorPEM) extra += *configuration.extraTrustAnchorPEM + "\n";
    if (configuration.extraTrustAnchorFile) {
        auto text = readFile(*configuration.extraTrustAnchorFile);
        if (!text) throw NetError(NetError::Kind::invalidTrustAnchor);
        extra += *text + "\n";
    }
    if (!holdsCertificates(extra)) throw NetError(NetError::Kind::invalidTrustAnchor);
    return systemAuthorities() + "\n" + extra;
}

}  // namespace platform::net
