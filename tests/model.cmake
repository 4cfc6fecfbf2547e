# Feed model: channel, items, iTunes extension, dates, languages, texts and addresses.
set(model_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/model/channel_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/model/date_time_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/model/item_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/model/itunes_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/model/languages_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/model/persistent_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/model/text_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/model/uri_test.cpp)
if(model_tests)
  kestrel_add_test(model_test SOURCES ${model_tests} LIBS kestrel_feed)
endif()
