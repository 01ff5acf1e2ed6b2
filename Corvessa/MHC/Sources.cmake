# The hybrid container's page references, routes and boot contract.
list(APPEND CORVESSA_SOURCES
  MHC/PageRef.cpp)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/PageRefTests.cpp)
