# The page and worker bootstrappers, which build a host from cached resources and module definitions.
list(APPEND CORVESSA_SOURCES
  Bootstrappers/GeneratedTextEscaping.cpp
  Bootstrappers/HTMLBootstrapper.cpp
  Bootstrappers/OfflineImageScripts.cpp
  Bootstrappers/ScriptBootstrapper.cpp)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/HTMLBootstrapperTests.cpp
  Tests/ScriptBootstrapperTests.cpp)
