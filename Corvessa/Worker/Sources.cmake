# The worker runtime: the worker's JavaScript context with its timers, and the worker environment with
# its ready binding.
list(APPEND CORVESSA_SOURCES
  Worker/WorkerContext.cpp
  Worker/WorkerTimers.cpp)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/WorkerContextTests.cpp)
