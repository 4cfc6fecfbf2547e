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
  # The hostile documents of tests/hostile/make_hostile.py, written into the build folder when
  # the script changes: they run to megabytes, so they are not kept in the tree.
  set(hostile_inputs ${CMAKE_CURRENT_BINARY_DIR}/hostile_inputs)
  add_custom_command(
    OUTPUT ${hostile_inputs}/written
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/hostile/make_hostile.py ${hostile_inputs}
    COMMAND ${CMAKE_COMMAND} -E touch ${hostile_inputs}/written
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/hostile/make_hostile.py
    COMMENT "Writing the hostile documents to ${hostile_inputs}" VERBATIM)
  add_custom_target(hostile-inputs DEPENDS ${hostile_inputs}/written)
  add_dependencies(hostile_test hostile-inputs)
  target_compile_definitions(hostile_test PRIVATE KESTREL_HOSTILE_INPUTS="${hostile_inputs}")
endif()
