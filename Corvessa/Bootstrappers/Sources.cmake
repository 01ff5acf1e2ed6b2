# The page and worker bootstrappers, which build a host from cached resources and module definitions.
list(APPEND CORVESSA_SOURCES
  Bootstrappers/GeneratedTextEscaping.cpp
  Bootstrappers/HTMLBootstrapper.cpp
  Bootstrappers/OfflineImageScripts.cpp
  Bootstrappers/ScriptBootstrapper.cpp)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/HTMLBootstrapperTests.cpp
  Tests/ScriptBootstrapperTests.cpp)
# Tests that load the generated page in a web view (they need a display).
list(APPEND CORVESSA_WEB_TEST_SOURCES
  Tests/GeneratedPageWebTests.cpp)
