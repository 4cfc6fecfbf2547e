# kestrel_test_support: helpers any test executable may link: a loopback HTTP server over
# cpp-httplib, temporary folders and scoped environment variables.
find_package(Threads REQUIRED)
if(NOT TARGET PkgConfig::HTTPLIB)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
endif()
add_library(kestrel_test_support STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/support/loopback_server.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/scoped_env.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/temp_dir.cpp)
target_include_directories(kestrel_test_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kestrel_test_support PUBLIC PkgConfig::HTTPLIB Threads::Threads)
