# Feed reading: the feed component, the five readers, the reader helpers and the golden
# documents (tests/data/golden/*.xml beside their expected `kestrel-feed read` JSON).
set(read_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/read/atom_reader_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/read/feed_component_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/read/feed_formats_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/read/golden_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/read/item_parts_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/read/itunes_reader_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/read/json_feed_reader_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/read/rdf_reader_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/read/reader_helpers_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/read/rss_reader_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/read/tables_test.cpp)
if(read_tests)
  kestrel_add_test(read_test SOURCES ${read_tests}
                   LIBS kestrel_feed kestrel_feed_curl kestrel_feed_json kestrel_test_support)
endif()
