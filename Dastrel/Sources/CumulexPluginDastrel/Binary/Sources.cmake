# The binary store interface and its bridge plugin (paths relative to Dastrel/).
list(APPEND DASTREL_SOURCES
  Sources/CumulexPluginDastrel/Binary/BinaryStorePlugin.cpp)
list(APPEND DASTREL_TEST_SOURCES
  Tests/BinaryStorePluginTests.cpp)
