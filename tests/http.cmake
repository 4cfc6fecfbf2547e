# The libcurl HTTP client against real loopback servers, and the component's reading of what an
# answer says about its encoding. zlib and brotli make the compressed bodies the server sends.
pkg_check_modules(HTTP_TEST_CODECS REQUIRED IMPORTED_TARGET zlib libbrotlienc)
kestrel_add_test(http_test
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/http/curl_http_client_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/http/load_from_http_test.cpp
  LIBS kestrel_feed kestrel_feed_curl kestrel_test_support PkgConfig::HTTP_TEST_CODECS)
