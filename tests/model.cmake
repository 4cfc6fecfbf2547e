# Feed model: channel, items, iTunes extension, dates and languages.
file(GLOB model_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/model/*_test.cpp)
if(model_tests)
  kestrel_add_test(model_test SOURCES ${model_tests} LIBS kestrel_feed)
endif()
