# Hostile input: the fuzz seed corpus replayed through the fuzzers' own entry functions,
# broken and hostile documents through the feed component, and the HTTP client under faults.
set(hostile_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/hostile/corpus_replay_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hostile/hostile_document_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hostile/http_fault_test.cpp)
if(hostile_tests)
  kestrel_add_test(hostile_test
    SOURCES ${hostile_tests}
    LIBS kestrel_fuzz_entries kestrel_feed_curl kestrel_test_support)
endif()
