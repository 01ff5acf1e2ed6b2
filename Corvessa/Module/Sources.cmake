# The module store pair, module definitions, mappings and download plans, the module downloader, the
# specifier caches, the recursive loader with its task center, and the module manager.
list(APPEND CORVESSA_SOURCES
  Module/AsyncSerialLine.cpp
  Module/BundledModules.cpp
  Module/DuoCacheStore.cpp
  Module/LocalModuleLoader.cpp
  Module/ModuleManagementPlugin.cpp
  Module/ModuleManagementRecords.cpp
  Module/ModuleDefinition.cpp
  Module/ModuleDownloader.cpp
  Module/ModuleLoadingTaskCenter.cpp
  Module/ModuleManager.cpp
  Module/ModuleManagerError.cpp
  Module/ModuleManagerLabels.cpp
  Module/ModuleManagerRequests.cpp
  Module/ModuleManagerServerCheck.cpp
  Module/ModuleMapping.cpp
  Module/ModuleURLFinder.cpp
  Module/ProcessedModuleMapping.cpp
  Module/RecursiveModuleLoader.cpp
  Module/RootModuleCache.cpp
  Module/SpecifierEncoding.cpp
  Module/SpecifierURLCache.cpp)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/DuoCacheStoreTests.cpp
  Tests/ModuleDefinitionTests.cpp
  Tests/ModuleDownloaderTests.cpp
  Tests/ModuleManagementPluginTests.cpp
  Tests/ModuleManagerServerTests.cpp
  Tests/ModuleManagerTests.cpp
  Tests/ModuleMappingTests.cpp
  Tests/RecursiveModuleLoaderTests.cpp
  Tests/SpecifierURLCacheTests.cpp)
