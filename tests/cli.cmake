# kestrel-feed, run as a real process: exit statuses, standard output and standard error of
# read, convert and deals.
find_package(nlohmann_json REQUIRED)
set(cli_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/cli/check_command_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cli/convert_command_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cli/deals_command_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cli/read_command_test.cpp)
if(cli_tests)
  kestrel_add_test(cli_test SOURCES ${cli_tests} ${CMAKE_CURRENT_SOURCE_DIR}/cli/run_tool.cpp
                   LIBS kestrel_write_test_support nlohmann_json::nlohmann_json)
  target_compile_definitions(cli_test PRIVATE KESTREL_FEED_TOOL="$<TARGET_FILE:kestrel-feed>")
  add_dependencies(cli_test kestrel-feed)
endif()
