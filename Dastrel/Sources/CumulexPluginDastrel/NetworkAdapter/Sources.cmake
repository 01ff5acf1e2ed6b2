# The network adapter bridge: request records, the plugin and the multipart rebuild (paths relative to
# Dastrel/).
list(APPEND DASTREL_SOURCES
  Sources/CumulexPluginDastrel/NetworkAdapter/HTTPMethod.cpp
  Sources/CumulexPluginDastrel/NetworkAdapter/MultiPartBody.cpp
  Sources/CumulexPluginDastrel/NetworkAdapter/NetworkAdapterPlugin.cpp
  Sources/CumulexPluginDastrel/NetworkAdapter/NetworkError.cpp
  Sources/CumulexPluginDastrel/NetworkAdapter/Request.cpp
  Sources/CumulexPluginDastrel/NetworkAdapter/RequestPriority.cpp
  Sources/CumulexPluginDastrel/NetworkAdapter/Response.cpp)
list(APPEND DASTREL_TEST_SOURCES
  Tests/MultipartBodyTests.cpp
  Tests/NetworkAdapterPluginTests.cpp)
