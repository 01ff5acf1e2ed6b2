# The prefetch service: requests, their statuses and configuration, and the worker's implementation.
list(APPEND CORVESSA_SOURCES
  Prefetch/AddressStatus.cpp
  Prefetch/PrefetchConfig.cpp
  Prefetch/PrefetchError.cpp
  Prefetch/PrefetchRequest.cpp
  Prefetch/PrefetchStatus.cpp
  Prefetch/WorkerPrefetchService.cpp)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/PrefetchStatusTests.cpp
  Tests/WorkerPrefetchServiceTests.cpp)
