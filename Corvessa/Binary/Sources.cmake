# Binary payload records.
list(APPEND CORVESSA_SOURCES
  Binary/BinaryData.cpp)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/BinaryDataTests.cpp)
