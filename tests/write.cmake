# Feed writing: the RSS, iTunes and RDF writers, checked against xmllint and the readers.
# kestrel_write_test_support (well-formedness and namespace checks through xmllint, and the
# model comparisons) is shared with the tests of `kestrel-feed convert`.
add_library(kestrel_write_test_support STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/write/write_test_support.cpp)
# The writer tests call internals of the writers: the static test archive of the library.
target_link_libraries(kestrel_write_test_support PUBLIC kestrel_feed_testing kestrel_test_support)

set(write_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/write/atom_writer_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/write/itunes_writer_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/write/json_feed_writer_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/write/rdf_writer_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/write/round_trip_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/write/rss_writer_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/write/writer_support_test.cpp)
if(write_tests)
  kestrel_add_test(write_test SOURCES ${write_tests} LIBS kestrel_write_test_support
                   nlohmann_json::nlohmann_json)
endif()
