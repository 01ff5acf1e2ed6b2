# Binary payload records.
list(APPEND CORVESSA_SOURCES
  Binary/BinaryData.cpp)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/BinaryDataTests.cpp)
# The binary data cache with the record data service's binary store, and the cache-aware network adapter.
list(APPEND CORVESSA_SOURCES
  Binary/BinaryDataManager.cpp
  Binary/BinaryDataManagerError.cpp
  Binary/CacheAwareNetworkAdapter.cpp
  Binary/RecordBinaryStore.cpp)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/BinaryDataManagerTests.cpp
  Tests/RecordBinaryStoreTests.cpp
  Tests/CacheAwareNetworkAdapterTests.cpp)
