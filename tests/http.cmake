# The libcurl HTTP client against real loopback servers, and the component's reading of what an
# answer says about its encoding. zlib and brotli make the compressed bodies the server sends.
file(GLOB http_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/http/*_test.cpp)
pkg_check_modules(HTTP_TEST_CODECS REQUIRED IMPORTED_TARGET zlib libbrotlienc)
kestrel_add_test(http_test
  SOURCES ${http_tests}
  LIBS kestrel_feed kestrel_feed_curl kestrel_test_support PkgConfig::HTTP_TEST_CODECS)
