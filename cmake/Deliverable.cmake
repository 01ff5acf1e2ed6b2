# Helpers that declare the project's libraries and their tests, so every library is built the same way:
# shared, C++20, includes relative to the repository root, warnings as errors in our own code.

include(GoogleTest)

# Symbol visibility: layers and deliverables are built with hidden visibility (and hidden inline
# functions), so a shared library exports only what is marked. Each library has one Export.h in its
# folder defining <LIB>_EXPORT (the target name in upper case with "_" between words:
# PLATFORM_FOUNDATION_EXPORT, OUTSIDE_CUMULEX_EXPORT, DASTREL_EXPORT). Put it on every class or struct
# declared in a header (`class DASTREL_EXPORT DataService`), so that its members, vtable and typeinfo
# (exceptions, dynamic_cast) are shared across libraries and tests, and on every free function or
# extern variable declared in a header (`DASTREL_EXPORT std::string rawValue(...)`). Types and
# functions fully defined in .cpp files need nothing.
function(project_library_visibility target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Unity builds: a target's .cpp files are compiled in batches, each batch as one translation unit, so
# the headers they share are parsed once per batch. Names local to a file (anonymous namespaces, static
# functions) must therefore be unique within their target, and a .cpp file must not leave a
# `using namespace` at file scope behind for the files merged after it. Turn it off
# (-DPROJECT_UNITY_BUILD=OFF) to check that each file includes what it uses, or to rebuild a single file
# quickly.
option(PROJECT_UNITY_BUILD "Compile the project's sources in merged batches" ON)
set(PROJECT_UNITY_BATCH_SIZE 16 CACHE STRING "Number of .cpp files merged into one translation unit")

# Compile options for the project's own targets.
function(project_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${PROJECT_UNITY_BUILD}
    UNITY_BUILD_BATCH_SIZE ${PROJECT_UNITY_BATCH_SIZE})
endfunction()

# add_layer(<name> SOURCES ... [LINKS ...] [PRIVATE_LINKS ...])
# A stand-in layer (Platform/<Area>, Outside/<Component>): one shared library.
function(add_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  project_target_defaults(${name})
  project_library_visibility(${name})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
endfunction()

# add_deliverable(<Name> SOURCES ... [DELIVERABLES ...] [LAYERS ...] [PRIVATE_LINKS ...])
# One deliverable: a shared library that links exactly the deliverables it is given, plus the stand-in
# layers it uses.
function(add_deliverable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DELIVERABLES;LAYERS;PRIVATE_LINKS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  project_target_defaults(${name})
  project_library_visibility(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DELIVERABLES} ${ARG_LAYERS} PRIVATE ${ARG_PRIVATE_LINKS})
endfunction()

# The test framework and the JSON library are in nearly every test source. They are precompiled once,
# in a target of their own (an empty source compiled like a test), and every test target reuses that
# header, so they are parsed once per build. The compiler checks that the flags match (-Winvalid-pch,
# an error with -Werror), so test targets must keep the flags the host has.
function(project_test_precompiled_headers target)
  set(host TestPrecompiledHeaders)
  if(NOT TARGET ${host})
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/${host}.cpp CONTENT "")
    add_library(${host} OBJECT ${PROJECT_BINARY_DIR}/${host}.cpp)
    project_target_defaults(${host})
    # Compiled as position-independent executable code, like the test executables that reuse it.
    set_target_properties(${host} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${host} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    target_link_libraries(${host} PRIVATE GTest::gmock GTest::gtest Threads::Threads)
    target_precompile_headers(${host} PRIVATE <gmock/gmock.h> <gtest/gtest.h> <nlohmann/json.hpp>)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()

# add_component_tests(<name> SOURCES ... LINKS ... [LABELS ...])
# One GoogleTest executable registered with CTest.
function(add_component_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  project_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gmock GTest::gtest_main Threads::Threads)
  project_test_precompiled_headers(${name})
  set(labels unit)
  if(ARG_LABELS)
    set(labels ${ARG_LABELS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${labels}" TIMEOUT 120)
  project_screen_pictures(${name} ${ARG_LINKS})
endfunction()

# Test programs of code with screens (whatever they link reaches PlatformUI) get TestSupport's
# ScreenPictures: a failing test leaves a picture of its key window beside its output.
function(project_screen_pictures target)
  set(queue ${ARGN})
  set(seen "")
  while(queue)
    list(POP_FRONT queue item)
    if(item STREQUAL "PlatformUI")
      target_link_libraries(${target} PRIVATE ScreenPictures)
      return()
    endif()
    if(TARGET ${item} AND NOT item IN_LIST seen)
      list(APPEND seen ${item})
      get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
      if(links)
        list(APPEND queue ${links})
      endif()
    endif()
  endwhile()
endfunction()

# Copies a deliverable's resource folder (Resources/<folder>, sub-folders included) beside the executables,
# where Bundle::named finds it, and makes `target` depend on the copy.
function(add_bundle_resources target folder)
  set(bundle ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/Resources/${folder})
  file(GLOB_RECURSE resources CONFIGURE_DEPENDS ${source}/*)
  add_custom_command(OUTPUT ${bundle}/.copied
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${source} ${bundle}
    COMMAND ${CMAKE_COMMAND} -E touch ${bundle}/.copied
    DEPENDS ${resources})
  add_custom_target(${target}Resources ALL DEPENDS ${bundle}/.copied)
  add_dependencies(${target} ${target}Resources)
endfunction()
