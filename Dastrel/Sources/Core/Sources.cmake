# The data service, draft manager and their recording substitutes (paths relative to Dastrel/).
list(APPEND DASTREL_SOURCES
  Sources/Core/AdapterAnswer.cpp
  Sources/Core/AdapterInvokeOperation.cpp
  Sources/Core/AdapterRequestContext.cpp
  Sources/Core/BatchingDataService.cpp
  Sources/Core/BatchingDraftManager.cpp
  Sources/Core/CachePolicy.cpp
  Sources/Core/CustomActionResult.cpp
  Sources/Core/DastrelContentVersionConfig.cpp
  Sources/Core/DataService.cpp
  Sources/Core/DataServiceError.cpp
  Sources/Core/DataServiceProtocol.cpp
  Sources/Core/DraftManager.cpp
  Sources/Core/DraftManagerBatch.cpp
  Sources/Core/DraftManagerNativeError.cpp
  Sources/Core/DraftManagerState.cpp
  Sources/Core/DraftQueueItem.cpp
  Sources/Core/JSClosure.cpp
  Sources/Core/SharedPriorityQueue.cpp
  Sources/Core/WirePublisher.cpp
  Sources/Core/WireProviderError.cpp
  Sources/Core/WireSubscription.cpp
  Sources/CumulexPluginDastrel/NetworkAdapter/ObservabilityContext.cpp)
list(APPEND DASTREL_TEST_SOURCES
  Tests/DataServiceTests.cpp
  Tests/DraftManagerTests.cpp)
