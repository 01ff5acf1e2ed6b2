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
list(APPEND CORVESSA_TEST_SOURCES
  Tests/ManifestTests.cpp
  Tests/EndpointTests.cpp
  Tests/ResourceDownloaderTests.cpp
  Tests/BootstrapErrorTests.cpp
  Tests/HostEnvironmentTests.cpp)
