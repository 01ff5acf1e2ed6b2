# The worker runtime: the worker's JavaScript context with its timers, and the worker environment with
# its state and ready binding.
list(APPEND CORVESSA_SOURCES
  Worker/EnvironmentReadyBinding.cpp
  Worker/WorkerContext.cpp
  Worker/WorkerEnvironment.cpp
  Worker/WorkerEnvironmentState.cpp
  Worker/WorkerTimers.cpp)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/WorkerContextTests.cpp
  Tests/WorkerEnvironmentTests.cpp
  Tests/WorkerFixtureTests.cpp)
