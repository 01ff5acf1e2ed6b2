/*
 * Makes a throwaway certificate authority and a server certificate signed by it, each with a P-256
 * key of its own, and can write the results as PEM files. A certificate is built in a fixed order:
 * names and public key first, then the extensions, some of which are computed from them, and the
 * signature last, because it covers all the rest. OpenSSL objects are held by owning pointers, and
 * a failed step throws through `require`, so no half-made result is returned.
 */
#include "TestSupport/TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

namespace testsupport {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

// How far the start of validity lies in the past, so that a peer whose clock runs up to an hour
// behind still accepts the certificate.
constexpr long kOneHour = 60L * 60;
constexpr long kSevenDays = 7L * 24 * kOneHour;

void require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("TestCertificates: ") + what);
}

Key makeKey() {
    Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    require(key != nullptr, "key generation failed");
    return key;
}

// The length -1 lets OpenSSL measure the string, and the position -1 appends the entry, so O comes
// before CN. OpenSSL refuses a CN of more than 64 characters, which throws here.
void setName(X509_NAME* name, const std::string& commonName) {
    require(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Test Support"),
                                       -1, -1, 0) == 1 &&
                X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                           reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0) == 1,
            "name");
}

void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    // The context lets values such as "hash" and "keyid" be computed from the two certificates, so
    // the subject's public key must already be set.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_nconf_nid(nullptr, &context, nid, value.c_str());
    require(extension != nullptr, "extension");
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    // `X509_add_ext` stores a copy, so this one is freed in either case, and before the check that
    // may throw.
    X509_EXTENSION_free(extension);
    require(added, "extension");
}

// A certificate for `key` named `commonName`, not yet signed; `issuer` null means self-issued.
Certificate makeCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer) {
    Certificate certificate(X509_new(), &X509_free);
    // Versions count from zero: 2 is X.509 v3, the version that allows extensions.
    require(certificate != nullptr && X509_set_version(certificate.get(), 2) == 1, "certificate");
    std::unique_ptr<BIGNUM, decltype(&BN_free)> serial(BN_new(), &BN_free);
    require(serial && BN_rand(serial.get(), 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
                BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get())) != nullptr,
            "serial number");
    require(X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -kOneHour) != nullptr &&
                X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kSevenDays) != nullptr,
            "validity");
    setName(X509_get_subject_name(certificate.get()), commonName);
    // A self-issued certificate copies its own subject as issuer, so the subject must be set
    // before this.
    X509* issuedBy = issuer ? issuer : certificate.get();
    require(X509_set_issuer_name(certificate.get(), X509_get_subject_name(issuedBy)) == 1, "issuer");
    require(X509_set_pubkey(certificate.get(), key) == 1, "public key");
    return certificate;
}

void sign(X509* certificate, EVP_PKEY* issuerKey) {
    // `X509_sign` returns the signature's size, not 1, and 0 on failure.
    require(X509_sign(certificate, issuerKey, EVP_sha256()) > 0, "signing");
}

std::string subjectAlternativeNames(const std::vector<std::string>& dnsNames, const std::vector<std::string>& ips) {
    std::string names;
    for (const auto& name : dnsNames) names += (names.empty() ? "DNS:" : ",DNS:") + name;
    for (const auto& ip : ips) names += (names.empty() ? "IP:" : ",IP:") + ip;
    require(!names.empty(), "a server certificate needs a name");
    return names;
}

template <class Write>
std::string toPEM(Write write) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    require(bio != nullptr && write(bio.get()) == 1, "PEM encoding");
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    // The data still belongs to the BIO, so it is copied before the BIO is freed on return.
    return std::string(data, static_cast<std::size_t>(size));
}

std::string certificatePEM(X509* certificate) {
    return toPEM([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate); });
}

// Writes a new file that has `mode` from the moment it exists.
void writeFile(const std::filesystem::path& path, const std::string& text, mode_t mode) {
    // `O_EXCL` below fails on an existing file, so an old one is removed first; its mode would
    // otherwise have stayed.
    std::filesystem::remove(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    require(fd >= 0, "creating a file");
    // The umask can take bits from the mode given to `open`: under 077, 0644 becomes 0600. This
    // sets them again.
    bool ok = ::fchmod(fd, mode) == 0;
    // `write` may take only part of the text, so the loop goes on from the bytes already done.
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        ok = written > 0;
        done += ok ? static_cast<std::size_t>(written) : 0;
    }
    // `close` stands first so that the descriptor is closed even after a failed write.
    ok = ::close(fd) == 0 && ok;
    require(ok, "writing a file");
}

}  // namespace

TestCertificates TestCertificates::generate(const std::vector<std::string>& dnsNames,
                                            const std::vector<std::string>& ipAddresses) {
    Key authorityKey = makeKey();
    Certificate authority = makeCertificate(authorityKey.get(), "Test Support Authority", nullptr);
    // A path length of 0 lets the authority sign server certificates but no further authority
    // below it.
    addExtension(authority.get(), authority.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    addExtension(authority.get(), authority.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(authority.get(), authority.get(), NID_subject_key_identifier, "hash");
    sign(authority.get(), authorityKey.get());

    Key serverKey = makeKey();
    // Without DNS names the first address names the certificate; with neither, `at` throws.
    const std::string commonName = dnsNames.empty() ? ipAddresses.at(0) : dnsNames.front();
    Certificate server = makeCertificate(serverKey.get(), commonName, authority.get());
    addExtension(server.get(), authority.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(server.get(), authority.get(), NID_key_usage, "critical,digitalSignature");
    addExtension(server.get(), authority.get(), NID_ext_key_usage, "serverAuth");
    addExtension(server.get(), authority.get(), NID_subject_alt_name, subjectAlternativeNames(dnsNames, ipAddresses));
    addExtension(server.get(), authority.get(), NID_subject_key_identifier, "hash");
    // Copies the authority's subject key identifier, so that one must have been added before;
    // "always" makes a missing one an error.
    addExtension(server.get(), authority.get(), NID_authority_key_identifier, "keyid:always");
    sign(server.get(), authorityKey.get());

    // The authority's key is not part of the result and is freed on return, so nothing more can be
    // signed by this authority.
    return TestCertificates{
        certificatePEM(authority.get()),
        certificatePEM(server.get()),
        toPEM([&](BIO* bio) {
            // No cipher and no passphrase: the key is written unencrypted.
            return PEM_write_bio_PrivateKey(bio, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr);
        }),
    };
}

TestCertificates::Files TestCertificates::writeTo(const std::filesystem::path& folder) const {
    std::filesystem::create_directories(folder);
    Files files{folder / "authority.pem", folder / "server.pem", folder / "server-key.pem"};
    writeFile(files.authorityCertificate, authorityCertificatePEM, 0644);
    writeFile(files.serverCertificate, serverCertificatePEM, 0644);
    // Only the owner may read the private key; the certificates are public.
    writeFile(files.serverPrivateKey, serverPrivateKeyPEM, 0600);
    return files;
}

}  // namespace testsupport
