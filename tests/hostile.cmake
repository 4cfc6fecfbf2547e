# Hostile input: the fuzz seed corpus replayed through the fuzzers' own entry functions,
# broken and hostile documents through the feed component, and the HTTP client under faults.
file(GLOB hostile_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/hostile/*_test.cpp)
if(hostile_tests)
  kestrel_add_test(hostile_test
    SOURCES ${hostile_tests}
    LIBS kestrel_fuzz_entries kestrel_feed_curl kestrel_test_support)
endif()
