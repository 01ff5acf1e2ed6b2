# Priming through the worker's record-data library (paths relative to Dastrel/).
list(APPEND DASTREL_SOURCES
  Sources/Priming/PrimingError.cpp
  Sources/Priming/WorkerPrimingEventHandler.cpp
  Sources/Priming/WorkerPrimingExports.cpp
  Sources/Priming/WorkerPrimingService.cpp
  Sources/Priming/WorkerPrimingSession.cpp)
list(APPEND DASTREL_TEST_SOURCES
  Tests/PrimingTests.cpp)
