# Proxy settings, password protection, the INI file and autostart, with a real proxy.
file(GLOB proxy_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/proxy/*_test.cpp)
if(proxy_tests AND TARGET kestrel_app_core)
  kestrel_add_test(proxy_test SOURCES ${proxy_tests} ${CMAKE_CURRENT_SOURCE_DIR}/proxy/temp_folder.cpp
    LIBS kestrel_app_core kestrel_test_support PkgConfig::SODIUM)
endif()
