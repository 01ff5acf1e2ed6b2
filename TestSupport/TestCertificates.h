// A throwaway certificate authority and a server certificate it signed, for tests of TLS against a local
// server (HTTPS with cpp-httplib, the web view's trust of localhost).
//
// Everything is made fresh with OpenSSL on each call: P-256 keys, certificates valid from an hour ago for
// seven days, the server certificate naming the given DNS names and IP addresses as subject alternative
// names and usable only for server authentication. Each call makes a different authority, so a second
// one serves as "an authority nobody trusts".
//
// Thread safety: value type; generate() may be called from any thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct TestCertificates {
    std::string authorityCertificatePEM;
    std::string serverCertificatePEM;
    std::string serverPrivateKeyPEM;  // unencrypted PKCS#8

    // A new authority and a server certificate for `dnsNames` and `ipAddresses` signed by it.
    // Throws std::runtime_error when OpenSSL fails or an address is not an IP address.
    static TestCertificates generate(const std::vector<std::string>& dnsNames = {"localhost"},
                                     const std::vector<std::string>& ipAddresses = {"127.0.0.1"});

    struct Files {
        std::filesystem::path authorityCertificate;
        std::filesystem::path serverCertificate;
        std::filesystem::path serverPrivateKey;
    };
    // Writes the three PEM texts into `folder` (made if missing) as authority.pem, server.pem and
    // server-key.pem (the key with mode 0600). Throws std::runtime_error when a file cannot be written.
    Files writeTo(const std::filesystem::path& folder) const;
};

}  // namespace testsupport
