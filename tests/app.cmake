# The tray program: its plain logic without a display (proxy settings against a real proxy), its window under the offscreen
# platform, and one end-to-end run of the real executable under Xvfb with a tray.
set(app_core_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/accelerators_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/app_paths_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/autostart_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/check_round_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/check_schedule_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/deal_list_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/deal_source_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/deal_requests_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/ini_file_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/menu_captions_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/offer_changes_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/offer_link_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/password_protection_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/price_history_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/price_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/proxy_settings_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/real_proxy_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/watch_file_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/watch_list_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/watch_settings_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/watcher_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/core/window_settings_test.cpp)
if(app_core_tests AND TARGET kestrel_app_core)
  kestrel_add_test(app_core_test
    SOURCES ${app_core_tests}
    LIBS kestrel_app_core kestrel_test_support PkgConfig::SODIUM PkgConfig::SQLITE3)
endif()

set(app_gui_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/app/deal_list_window_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/dialogs_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/gui_test_main.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/main_window_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/proxy_autostart_window_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/proxy_dialog_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/quit_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/single_instance_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/watcher_window_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/window_placement_test.cpp)
if(app_gui_tests AND TARGET kestrel_app_gui)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  kestrel_add_test(app_gui_test SOURCES ${app_gui_tests}
    LIBS kestrel_app_gui kestrel_service_core kestrel_test_support Qt6::Test)
  set_tests_properties(app_gui_test PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()

# The background-check measurement of bench/watch, built here so it never stops building.
if(TARGET kestrel_app_core AND TARGET kestrel_service_core AND NOT TARGET kestrel-watch-loop)
  add_subdirectory(${PROJECT_SOURCE_DIR}/bench/watch ${CMAKE_BINARY_DIR}/bench/watch)
endif()

# The program's --feed-host check, before any window: an http(s) address with a host, the
# scheme in any letter case. The second run passes the check and stops at the next option.
if(TARGET kestrel)
  add_test(NAME app_feed_host_refused COMMAND kestrel --feed-host ftp://127.0.0.1:9)
  set_tests_properties(app_feed_host_refused PROPERTIES PASS_REGULAR_EXPRESSION
    "^--feed-host: the feed host must be an http:// or https:// address: ftp://127.0.0.1:9\n")
  add_test(NAME app_feed_host_in_capitals
           COMMAND kestrel --feed-host HTTP://127.0.0.1:9 --request-timeout 0)
  set_tests_properties(app_feed_host_in_capitals PROPERTIES
    PASS_REGULAR_EXPRESSION "^--request-timeout: Value 0 not in range 1 to 3600\n"
    FAIL_REGULAR_EXPRESSION "feed host")
endif()

# One run of the real program under Xvfb with a tray host; needs the X tools of bootstrap.sh.
if(TARGET kestrel AND TARGET kestrel-service)
  add_test(NAME app_e2e COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/tray_e2e.sh
                                $<TARGET_FILE:kestrel> $<TARGET_FILE:kestrel-service>)
  set_tests_properties(app_e2e PROPERTIES TIMEOUT 300 LABELS e2e)
  # Background watching end to end: a private session bus with a recording notification
  # service, prices moved by hand, the chart, and SIGTERM while a box is open.
  add_test(NAME watcher_e2e COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/watcher_e2e.sh
                                    $<TARGET_FILE:kestrel> $<TARGET_FILE:kestrel-service>)
  set_tests_properties(watcher_e2e PROPERTIES TIMEOUT 300 LABELS e2e)
endif()
