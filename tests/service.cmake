# The stand-in service: catalogue, deal feed, request framing, its connections and routes served
# in-process, and the executable.
kestrel_add_test(service_test
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/service/catalogue_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/service/connection_loop_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/service/deal_feed_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/service/price_moves_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/service/server_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/service/process_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/service/raw_client.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/service/request_frame_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/service/running_service.cpp
  LIBS kestrel_service_core kestrel_feed_curl kestrel_test_support)
target_compile_definitions(service_test PRIVATE
  KESTREL_SERVICE_EXE="$<TARGET_FILE:kestrel-service>"
  KESTREL_SERVICE_CATALOGUE="${PROJECT_SOURCE_DIR}/service/catalogue.tsv")
add_dependencies(service_test kestrel-service)
