# Feed writing: the RSS, iTunes and RDF writers, checked against xmllint and the readers.
file(GLOB write_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/write/*_test.cpp)
if(write_tests)
  kestrel_add_test(write_test
    SOURCES ${write_tests} ${CMAKE_CURRENT_SOURCE_DIR}/write/write_test_support.cpp
    LIBS kestrel_feed)
endif()
