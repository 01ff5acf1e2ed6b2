// The TLS identity of the local static-resource server: a private key and a self-signed certificate for
// "localhost" and 127.0.0.1, made at run time and kept in memory only. Nothing is shipped or written to
// disk; the web view trusts exactly this certificate for "localhost".
//
// Thread safety: a plain value; generate() may be called from any thread.
#pragma once

#include "Corvessa/Export.h"

#include <string>

namespace corvessa {

struct CORVESSA_EXPORT LocalTLSIdentity {
    std::string certificatePEM;
    std::string privateKeyPEM;  // unencrypted PKCS #8; never leaves the process

    // A new P-256 key and a certificate for it, valid from an hour ago for a year, usable only for
    // server authentication. Throws StaticResourceServerError (sslCredentialsUnavailable) when the
    // crypto library fails.
    static LocalTLSIdentity generate();
};

}  // namespace corvessa
