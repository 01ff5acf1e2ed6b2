# The boot manager and its configuration, promotion record and staged-copy check: the top of the
# library, over Module, Bootstrappers, Worker, Prefetch, Local and Instrumentation.
list(APPEND CORVESSA_SOURCES
  BootManager/BootstrapConfiguration.cpp
  BootManager/BootstrapManager.cpp
  BootManager/BootstrapManagerBinary.cpp
  BootManager/BootstrapManagerParts.cpp
  BootManager/BootstrapManagerDownload.cpp
  BootManager/BootstrapManagerPage.cpp
  BootManager/BootstrapManagerWorkers.cpp
  BootManager/CaughtError.cpp
  BootManager/LocalStaticResourceServer.cpp
  BootManager/PromotionRecord.cpp
  BootManager/StagedCopy.cpp)
# The plugin lists hold the observability bridge plugin; the boot manager's tests use the test host.
list(APPEND CORVESSA_PRIVATE_LINKS OutsideObservabilityBridge)
list(APPEND CORVESSA_TEST_LINKS TestHost)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/BootstrapManagerServerTests.cpp
  Tests/BootstrapManagerKillTests.cpp
  Tests/BootstrapManagerPartsTests.cpp
  Tests/BootstrapManagerTests.cpp)
list(APPEND CORVESSA_WEB_TEST_SOURCES
  Tests/BootstrapManagerWebTests.cpp)
