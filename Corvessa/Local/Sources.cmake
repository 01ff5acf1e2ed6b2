# Local serving of the runtime's cached binary data to its web view: the HTTPS static-resource server
# with its run-time TLS identity, and the "nativeimage" URL scheme handler.
list(APPEND CORVESSA_SOURCES
  Local/LocalTLSIdentity.cpp
  Local/NativeImageSchemeError.cpp
  Local/NativeImageSchemeHandler.cpp
  Local/StaticResourceServer.cpp
  Local/StaticResourceServerError.cpp
  Local/StaticResourceTarget.cpp)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/NativeImageSchemeHandlerTests.cpp
  Tests/StaticResourceServerTests.cpp)
list(APPEND CORVESSA_WEB_TEST_SOURCES
  Tests/NativeImageSchemeWebTests.cpp)
pkg_check_modules(CORVESSA_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
list(APPEND CORVESSA_PRIVATE_LINKS PkgConfig::CORVESSA_HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
list(APPEND CORVESSA_TEST_LINKS PkgConfig::CORVESSA_HTTPLIB TestCertificates OpenSSL::SSL OpenSSL::Crypto)
