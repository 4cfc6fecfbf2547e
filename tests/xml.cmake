# XML document layer: node operations, namespaces, encodings, hostile input, saving.
file(GLOB xml_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/xml/*_test.cpp)
if(xml_tests)
  kestrel_add_test(xml_test SOURCES ${xml_tests} LIBS kestrel_feed_testing kestrel_test_support)
endif()
