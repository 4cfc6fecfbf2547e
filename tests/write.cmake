# Feed writing: the RSS, iTunes and RDF writers, checked against xmllint and the readers, and
# `kestrel-feed convert` run as a real process.
file(GLOB write_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/write/*_test.cpp)
if(write_tests)
  kestrel_add_test(write_test
    SOURCES ${write_tests} ${CMAKE_CURRENT_SOURCE_DIR}/write/write_test_support.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/cli/run_tool.cpp
    LIBS kestrel_feed kestrel_test_support)
  target_compile_definitions(write_test PRIVATE KESTREL_FEED_TOOL="$<TARGET_FILE:kestrel-feed>")
  add_dependencies(write_test kestrel-feed)
endif()
