# Sources and tests of the encrypted record store (paths relative to Dastrel/).
list(APPEND DASTREL_SOURCES
  Sources/SqliteStore/KeyHandler.cpp
  Sources/SqliteStore/KeychainStore.cpp
  Sources/SqliteStore/Migrations.cpp
  Sources/SqliteStore/SQLiteConnection.cpp
  Sources/SqliteStore/SQLiteOperation.cpp
  Sources/SqliteStore/SQLiteOperationText.cpp
  Sources/SqliteStore/SQLiteResult.cpp
  Sources/SqliteStore/SQLiteResultSet.cpp
  Sources/SqliteStore/SQLiteStatement.cpp
  Sources/SqliteStore/SQLiteStatementCache.cpp
  Sources/SqliteStore/SQLiteStore.cpp
  Sources/SqliteStore/SQLiteStoreNotifier.cpp
  Sources/SqliteStore/SQLiteStorePlugin.cpp
  Sources/SqliteStore/SQLiteValue.cpp
  Sources/SqliteStore/StoreLog.cpp)
list(APPEND DASTREL_TEST_SOURCES
  Tests/SQLiteConnectionTests.cpp
  Tests/SQLiteStoreTests.cpp
  Tests/SQLiteStorePluginTests.cpp)
