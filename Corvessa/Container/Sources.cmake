# The hybrid container over the boot manager: its web view, bridge plugins, navigation policy and
# runtime controller, and the view controllers that show and route it.
list(APPEND CORVESSA_SOURCES
  Container/ContainerNavigationDelegate.cpp
  Container/HybridContainer.cpp
  Container/HybridViewController.cpp
  Container/LifecyclePlugin.cpp
  Container/NavigationPlugin.cpp
  Container/RuntimeLoadObserver.cpp
  Container/ToastPlugin.cpp)
list(APPEND CORVESSA_TEST_SOURCES
  Tests/ToastModelTests.cpp)
list(APPEND CORVESSA_WEB_TEST_SOURCES
  Tests/HybridContainerWebTests.cpp
  Tests/HybridViewControllerWebTests.cpp
  Tests/EndToEndBootWebTests.cpp)
