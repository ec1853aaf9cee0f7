# Precompiled headers (CORVANE_PCH, off by default): the standard library and the heavy library
# headers that most units include are parsed once per build instead of once per unit. Three or four
# targets own a precompiled header each, and every C++ target of the tree reuses the richest one whose
# headers it can reach through what it links:
#   corvane_pch_core      the standard library and nlohmann-json
#   corvane_pch_graphics  + Cairo, Pango and SDL2 (targets linking all three)
#   corvane_pch_tests     + GoogleTest and GoogleMock (targets linking GoogleTest)
#   corvane_pch_test_code the same, compiled with CORVANE_TEST_CODE_OPTIONS for the test executables
# Project headers are never precompiled, so a unit that forgets one of them still fails to compile;
# one that forgets a header listed here compiles only in this build (the default build finds it).
# Call corvane_precompile_all_targets() once every target exists.

set(corvane_pch_core_headers
  <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstddef> <cstdint> <cstdio>
  <cstdlib> <cstring> <deque> <filesystem> <fstream> <functional> <limits> <list> <map> <memory>
  <mutex> <optional> <random> <set> <sstream> <string> <string_view> <thread> <unordered_map>
  <unordered_set> <utility> <variant> <vector> <nlohmann/json.hpp>)
set(corvane_pch_graphics_headers <cairo.h> <pango/pangocairo.h> <SDL.h>)
set(corvane_pch_tests_headers <gtest/gtest.h> <gmock/gmock.h>)

# Whether `target` links `wanted`, directly or through the libraries it links.
function(corvane_links_transitively target wanted out_var)
  set(seen "")
  set(queue ${target})
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
    endif()
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(link ${links})
      # Generator expressions and plain library files lead nowhere that matters here.
      if(TARGET ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# One owner: an empty unit linking `links` (for their include folders), compiled with `options`.
function(corvane_pch_owner name stub links headers options)
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${stub})
  target_link_libraries(${name} PRIVATE ${links})
  target_compile_options(${name} PRIVATE ${options})
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

function(corvane_precompiled_header_owners)
  set(stub ${PROJECT_BINARY_DIR}/generated/pch_owner.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "// The precompiled headers' own unit: empty.\n")
  set(links nlohmann_json::nlohmann_json)
  set(headers ${corvane_pch_core_headers})
  corvane_pch_owner(corvane_pch_core ${stub} "${links}" "${headers}" "")

  list(APPEND links PkgConfig::CAIRO PkgConfig::PANGOCAIRO PkgConfig::SDL2)
  list(APPEND headers ${corvane_pch_graphics_headers})
  corvane_pch_owner(corvane_pch_graphics ${stub} "${links}" "${headers}" "")

  if(TARGET GTest::gtest)
    list(APPEND links GTest::gtest GTest::gmock)
    list(APPEND headers ${corvane_pch_tests_headers})
    corvane_pch_owner(corvane_pch_tests ${stub} "${links}" "${headers}" "")
    # The test executables' own units may be compiled with options of their own (tests/CMakeLists.txt).
    if(CORVANE_TEST_CODE_OPTIONS)
      separate_arguments(options UNIX_COMMAND "${CORVANE_TEST_CODE_OPTIONS}")
      corvane_pch_owner(corvane_pch_test_code ${stub} "${links}" "${headers}" "${options}")
    endif()
  endif()
endfunction()

# Every C++ target defined in `dir` and below it.
function(corvane_targets_below dir out_var)
  get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
  get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
  foreach(sub ${subdirs})
    corvane_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out_var} ${targets} PARENT_SCOPE)
endfunction()

function(corvane_precompile_all_targets)
  if(NOT CORVANE_PCH)
    return()
  endif()
  corvane_precompiled_header_owners()
  corvane_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR target MATCHES "^corvane_pch_")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(NOT sources)
      continue()
    endif()
    corvane_links_transitively(${target} GTest::gtest has_gtest)
    corvane_links_transitively(${target} PkgConfig::CAIRO has_cairo)
    corvane_links_transitively(${target} PkgConfig::PANGOCAIRO has_pango)
    corvane_links_transitively(${target} PkgConfig::SDL2 has_sdl)
    get_target_property(test_code ${target} CORVANE_TEST_CODE)
    if(test_code AND TARGET corvane_pch_test_code)
      target_precompile_headers(${target} REUSE_FROM corvane_pch_test_code)
    elseif(has_gtest AND has_cairo AND has_pango AND has_sdl AND TARGET corvane_pch_tests)
      target_precompile_headers(${target} REUSE_FROM corvane_pch_tests)
    elseif(has_cairo AND has_pango AND has_sdl)
      target_precompile_headers(${target} REUSE_FROM corvane_pch_graphics)
    else()
      target_precompile_headers(${target} REUSE_FROM corvane_pch_core)
    endif()
  endforeach()
endfunction()
