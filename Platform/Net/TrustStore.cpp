#include "Platform/Net/TrustStore.h"

#include "Platform/Net/NetError.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <mutex>

namespace platform::net {

namespace {

// Adds every certificate of `bundle` to `store`; returns how many were added. Text between or around
// the certificates is skipped, as libcurl skips it when it reads a bundle.
int addCertificates(X509_STORE* store, std::string_view bundle) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(bundle.data(), static_cast<int>(bundle.size())),
                                                  &BIO_free);
    if (!bio) return 0;
    int count = 0;
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        if (X509_STORE_add_cert(store, certificate) == 1) ++count;
        X509_free(certificate);
    }
    ERR_clear_error();
    return count;
}

}  // namespace

TrustStore::TrustStore(std::string_view bundle) : store_(X509_STORE_new()) {
    if (!store_) throw NetError(NetError::Kind::other);
    if (addCertificates(store_, bundle) == 0) {
        X509_STORE_free(store_);
        throw NetError(NetError::Kind::invalidTrustAnchor);
    }
    // The flags libcurl sets on the store it builds for a verifying connection.
    X509_STORE_set_flags(store_, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
}

TrustStore::~TrustStore() { X509_STORE_free(store_); }

std::shared_ptr<TrustStore> TrustStore::forBundle(const std::string& bundle) {
    struct Latest {
        std::mutex mutex;
        std::string bundle;
        std::shared_ptr<TrustStore> store;
    };
    // Never destroyed: sessions may still be made while the process exits.
    static auto* latest = new Latest;
    std::lock_guard lock(latest->mutex);
    if (!latest->store || latest->bundle != bundle) {
        latest->store = std::make_shared<TrustStore>(bundle);
        latest->bundle = bundle;
    }
    return latest->store;
}

CURLcode TrustStore::install(CURL*, void* context, void* store) {
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(context), static_cast<TrustStore*>(store)->store_);
    return CURLE_OK;
}

}  // namespace platform::net
