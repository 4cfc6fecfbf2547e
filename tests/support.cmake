# kestrel_test_support: helpers any test executable may link: a loopback HTTP server over
# cpp-httplib and a fake feed export of the deal service on it, temporary folders (one with the XDG folders inside), scoped environment variables, the bytes of a fixture in
# tests/data and a thread with a small stack.
find_package(Threads REQUIRED)
if(NOT TARGET PkgConfig::HTTPLIB)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
endif()
add_library(kestrel_test_support STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/support/fake_deal_service.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/loopback_server.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/scoped_env.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/small_stack.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/temp_dir.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/test_data.cpp)
target_include_directories(kestrel_test_support PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(kestrel_test_support PRIVATE KESTREL_TEST_DATA="${KESTREL_TEST_DATA_DIR}")
target_link_libraries(kestrel_test_support PUBLIC PkgConfig::HTTPLIB Threads::Threads GTest::gtest)
