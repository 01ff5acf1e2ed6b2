/*
 * Builds a throwaway server identity with OpenSSL. generate() makes the key, has
 * selfSignedCertificate fill in and sign a certificate for it, and turns both into PEM text
 * through pemText. OpenSSL results are checked through requireCrypto, whose exception unwinds
 * through the owning pointers and frees what was made so far.
 */
#include "Corvessa/Local/LocalTLSIdentity.h"

#include "Corvessa/Local/StaticResourceServerError.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace corvessa {

namespace {

using IdentityKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using IdentityCertificate = std::unique_ptr<X509, decltype(&X509_free)>;

// Backdates the start of validity, so a clock up to an hour behind still accepts the certificate.
constexpr long kClockSkewSeconds = 60L * 60;
constexpr long kValiditySeconds = 365L * 24 * 60 * 60;

void requireCrypto(bool ok) {
    if (!ok) throw StaticResourceServerError::sslCredentialsUnavailable();
}

void addIdentityExtension(X509* certificate, int nid, const char* value) {
    // Issuer and subject are the same certificate in this context, because it signs itself.
    X509V3_CTX context;
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_nconf_nid(nullptr, &context, nid, value);
    requireCrypto(extension != nullptr);
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    // X509_add_ext stores a copy, so the extension is freed here, before the check that may throw.
    X509_EXTENSION_free(extension);
    requireCrypto(added);
}

IdentityCertificate selfSignedCertificate(EVP_PKEY* key) {
    IdentityCertificate certificate(X509_new(), &X509_free);
    // The encoded version counts from zero: 2 means X.509 v3, which extensions require.
    requireCrypto(certificate != nullptr && X509_set_version(certificate.get(), 2) == 1);
    std::unique_ptr<BIGNUM, decltype(&BN_free)> serial(BN_new(), &BN_free);
    requireCrypto(serial && BN_rand(serial.get(), 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
                  BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get())) != nullptr);
    requireCrypto(X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -kClockSkewSeconds) != nullptr &&
                  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValiditySeconds) != nullptr);
    // This pointer belongs to the certificate and is edited in place. Setting the same name as
    // issuer makes the certificate self-issued.
    X509_NAME* name = X509_get_subject_name(certificate.get());
    requireCrypto(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                             reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0) == 1 &&
                  X509_set_issuer_name(certificate.get(), name) == 1 && X509_set_pubkey(certificate.get(), key) == 1);
    addIdentityExtension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE");
    addIdentityExtension(certificate.get(), NID_key_usage, "critical,digitalSignature");
    addIdentityExtension(certificate.get(), NID_ext_key_usage, "serverAuth");
    addIdentityExtension(certificate.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    // Signing comes last because the signature covers the fields and extensions set above.
    // X509_sign returns the signature's size, hence the test for more than 0.
    requireCrypto(X509_sign(certificate.get(), key, EVP_sha256()) > 0);
    return certificate;
}

template <class Write>
std::string pemText(Write write) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    requireCrypto(bio != nullptr && write(bio.get()) == 1);
    char* data = nullptr;
    // The data pointer refers to the BIO's own buffer, so the text is copied before the BIO is
    // freed.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

LocalTLSIdentity LocalTLSIdentity::generate() {
    IdentityKey key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    requireCrypto(key != nullptr);
    auto certificate = selfSignedCertificate(key.get());
    return LocalTLSIdentity{
        pemText([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); }),
        pemText(
            [&](BIO* bio) { return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr); }),
    };
}

}  // namespace corvessa
