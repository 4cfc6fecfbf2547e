# The libcurl HTTP client against real loopback servers.
kestrel_add_test(http_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/http/curl_http_client_test.cpp
  LIBS kestrel_feed kestrel_test_support)
