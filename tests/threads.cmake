# Feed components used from several threads at once; tools/test.sh also runs it in a
# ThreadSanitizer build of its own (KESTREL_SANITIZE=thread).
kestrel_add_test(threads_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/threads/feeds_in_threads_test.cpp
  LIBS kestrel_feed kestrel_test_support LABELS threads)
