# The worker's draft queue: the native wrapper, the page's bridge plugin and its proxy to the worker
# (paths relative to Dastrel/).
list(APPEND DASTREL_SOURCES
  Sources/CumulexPluginDastrel/DraftQueue/DraftQueue.cpp
  Sources/CumulexPluginDastrel/DraftQueue/DraftQueuePlugin.cpp
  Sources/CumulexPluginDastrel/DraftQueue/DraftQueueProxy.cpp
  Sources/CumulexPluginDastrel/DraftQueue/ProcessActionResult.cpp)
list(APPEND DASTREL_TEST_SOURCES
  Tests/DraftQueueTests.cpp)
