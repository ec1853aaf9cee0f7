# corvane_library(<name> [DEPS <targets>...]): the static library of one subsystem folder, made of
# every .cpp in that folder and in its rooms (the folders one level below it). A folder without sources yet becomes an interface library so that the
# layering (who links whom) is declared from the start.
function(corvane_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  list(APPEND srcs ${ARG_SOURCES})
  if(srcs)
    add_library(corvane_${name} STATIC ${srcs})
    target_include_directories(corvane_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(corvane_${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(corvane_${name} INTERFACE)
    target_include_directories(corvane_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(corvane_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()
