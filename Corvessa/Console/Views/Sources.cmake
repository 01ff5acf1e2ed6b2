# The developer console's screens: the root view with its summary, the task tree, the log list with its
# filter and count bars, the cache text page and the binary data, module and resource cache browsers; and
# the boot manager's debugConsoleView, which makes the root view. On top of every other folder.
list(APPEND CORVESSA_SOURCES
  Console/Views/BinaryDataCacheView.cpp
  Console/Views/BinaryDataDetailView.cpp
  Console/Views/BootstrapManagerDebugConsole.cpp
  Console/Views/CacheItemContentView.cpp
  Console/Views/CacheRow.cpp
  Console/Views/ConsoleKeyOrder.cpp
  Console/Views/ConsoleLogsFilterView.cpp
  Console/Views/ConsoleLogsToolbar.cpp
  Console/Views/ConsoleLogsView.cpp
  Console/Views/ConsoleTasksView.cpp
  Console/Views/CorvessaBundle.cpp
  Console/Views/DebugConsoleView.cpp
  Console/Views/LogRowView.cpp
  Console/Views/ModuleCacheView.cpp
  Console/Views/ResourceCacheView.cpp
  Console/Views/SummaryView.cpp
  Console/Views/SummaryViewModel.cpp
  Console/Views/TaskRowView.cpp
  Console/Views/VersionLabel.cpp)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/ConsoleCacheScreenTests.cpp
  Tests/ConsoleLogScreenTests.cpp
  Tests/ConsoleRootScreenTests.cpp
  Tests/ConsoleTaskScreenTests.cpp)
