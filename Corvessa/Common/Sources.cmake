# Logger, host contracts, key-value store conventions and request conventions.
list(APPEND CORVESSA_SOURCES
  Common/CacheKey.cpp
  Common/CacheType.cpp
  Common/CookieName.cpp
  Common/DurableWrites.cpp
  Common/KeyValueStore.cpp
  Common/Locale.cpp
  Common/LogLevel.cpp
  Common/LogRedaction.cpp
  Common/Logger.cpp
  Common/URLResolution.cpp
  Common/VSDKFormatters.cpp
  Common/VSDKRequest.cpp)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/LoggerTests.cpp
  Tests/KeyValueStoreTests.cpp
  Tests/DurableWritesTests.cpp
  Tests/RequestConventionsTests.cpp)
