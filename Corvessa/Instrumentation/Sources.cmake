# Request decorators that record every runtime and record-data request as an "Http" activity, and the
# conversion of an instrumentation context into the record-data library's tracing context.
list(APPEND CORVESSA_SOURCES
  Instrumentation/HttpMessageFields.cpp
  Instrumentation/InstrumentedHostApp.cpp
  Instrumentation/InstrumentedNetworkAdapter.cpp
  Instrumentation/ObservabilityContextConversion.cpp)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/InstrumentedRequestTests.cpp
  Tests/ObservabilityContextConversionTests.cpp)
