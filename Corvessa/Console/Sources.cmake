# Console task and log records, their persisted lists, the capture of the runtime's logs and tasks, and
# the logging bridge plugin.
list(APPEND CORVESSA_SOURCES
  Console/ConsoleCapture.cpp
  Console/ConsoleLog.cpp
  Console/ConsoleLogFilter.cpp
  Console/ConsoleLogsViewModel.cpp
  Console/ConsoleTask.cpp
  Console/ConsoleTasksViewModel.cpp
  Console/DebugConsoleLogger.cpp
  Console/DebugConsoleStorage.cpp
  Console/JSLoggerPlugin.cpp)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/ConsoleRecordTests.cpp
  Tests/ConsoleViewModelTests.cpp
  Tests/DebugConsoleLoggerTests.cpp)
