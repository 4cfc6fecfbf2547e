# XML document layer: the names home, the element interface, node operations, namespaces, encodings, hostile input, saving.
set(xml_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/xml/element_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/xml/namespaces_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/xml/stream_tree_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/xml/xml_builder_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/xml/xml_document_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/xml/xml_encoding_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/xml/xml_references_test.cpp)
if(xml_tests)
  kestrel_add_test(xml_test SOURCES ${xml_tests} LIBS kestrel_feed_testing kestrel_test_support)
endif()
