# Request decorators that record every runtime and record-data request as an "Http" activity.
list(APPEND CORVESSA_SOURCES
  Instrumentation/HttpMessageFields.cpp
  Instrumentation/InstrumentedHostApp.cpp
  Instrumentation/InstrumentedNetworkAdapter.cpp)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/InstrumentedRequestTests.cpp)
