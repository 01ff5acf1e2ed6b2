# Runtime configuration, the application manifest and its endpoints, the resource downloader, the walk
# that prepares a host from the manifest, and the boot errors.
list(APPEND CORVESSA_SOURCES
  Bootstrap/Endpoint.cpp
  Bootstrap/EndpointConfiguration.cpp
  Bootstrap/Manifest.cpp
  Bootstrap/ManifestComparison.cpp
  Bootstrap/MetaTag.cpp
  Bootstrap/ModuleReference.cpp
  Bootstrap/ResourceMetadata.cpp
  Bootstrap/ServerAPIVersion.cpp
  Bootstrap/VWRConfiguration.cpp
  Bootstrap/DownloadError.cpp
  Bootstrap/DownloadURLPolicy.cpp
  Bootstrap/ResourceDownloader.cpp
  Bootstrap/ResponseCookies.cpp
  Bootstrap/BootstrapError.cpp
  Bootstrap/HostEnvironment.cpp
  Bootstrap/WebViewZoom.cpp
  Bootstrap/WorkerEnvironmentError.cpp)
# The boot manager and its configuration, promotion record and staged-copy check. They sit on top of
# every other folder (Module, Bootstrappers, Worker, Instrumentation, Prefetch), not below Module.
list(APPEND CORVESSA_SOURCES
  Bootstrap/BootstrapConfiguration.cpp
  Bootstrap/BootstrapManager.cpp
  Bootstrap/BootstrapManagerDownload.cpp
  Bootstrap/BootstrapManagerPage.cpp
  Bootstrap/BootstrapManagerWorkers.cpp
  Bootstrap/CaughtError.cpp
  Bootstrap/PromotionRecord.cpp
  Bootstrap/StagedCopy.cpp)
# The plugin lists hold the observability bridge plugin; the boot manager's tests use the test host.
list(APPEND CORVESSA_PRIVATE_LINKS OutsideObservabilityBridge)
list(APPEND CORVESSA_TEST_LINKS TestHost)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/ManifestTests.cpp
  Tests/EndpointTests.cpp
  Tests/ResourceDownloaderTests.cpp
  Tests/BootstrapErrorTests.cpp
  Tests/HostEnvironmentTests.cpp)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/BootstrapManagerServerTests.cpp
  Tests/BootstrapManagerKillTests.cpp
  Tests/BootstrapManagerTests.cpp)
list(APPEND CORVESSA_WEB_TEST_SOURCES
  Tests/BootstrapManagerWebTests.cpp)
