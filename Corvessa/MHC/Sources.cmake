# The hybrid container's page references, routes and boot contract.
# The runtime controller: the runtime's states, driven by boots and by the page's reports.
# The container's boot and route reports, and their recording as observability activities.
list(APPEND CORVESSA_SOURCES
  MHC/PageRef.cpp
  MHC/HybridContainerError.cpp
  MHC/O11yInstrumentation.cpp
  MHC/RuntimeController.cpp
  MHC/RuntimeState.cpp)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/O11yInstrumentationTests.cpp
  Tests/PageRefTests.cpp
  Tests/RuntimeControllerTests.cpp)
# The toast a page asks native code to show.
list(APPEND CORVESSA_SOURCES
  MHC/ToastModel.cpp)
