# Feed reading: the feed component, the four readers, the reader helpers and the golden
# documents (tests/data/golden/*.xml beside their expected `kestrel-feed read` JSON).
file(GLOB read_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/read/*_test.cpp)
if(read_tests)
  kestrel_add_test(read_test SOURCES ${read_tests}
                   LIBS kestrel_feed kestrel_feed_curl kestrel_feed_json kestrel_test_support)
endif()
