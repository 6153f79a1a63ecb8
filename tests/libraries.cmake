# What the tests share with fixwatch-snapshot and the benchmarks, built
# without the tests when only the package is made.

# A pseudo-terminal that plays the receiver.
add_library(fixwatch_pty STATIC ${CMAKE_CURRENT_LIST_DIR}/pty_receiver.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/sentence_feeder.cpp)
target_link_libraries(fixwatch_pty PUBLIC fixwatch_link util)
target_include_directories(fixwatch_pty PUBLIC ${CMAKE_CURRENT_LIST_DIR})

# Off-screen OpenGL for drawing tests, benchmarks and snapshots. OSMesa carries
# its own GL entry points: a target that also links libGL would send every
# call to a library without a current context and draw nothing.
if(NOT FIXWATCH_SANITIZE)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(OSMESA REQUIRED IMPORTED_TARGET osmesa)
  find_package(PNG REQUIRED)
  add_library(fixwatch_osmesa STATIC ${CMAKE_CURRENT_LIST_DIR}/osmesa_context.cpp)
  target_include_directories(fixwatch_osmesa PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(fixwatch_osmesa PUBLIC PkgConfig::OSMESA fixwatch_draw PRIVATE PNG::PNG)
endif()
