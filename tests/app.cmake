# The tray program: its plain logic without a display (proxy settings against a real proxy), its window under the offscreen
# platform, and one end-to-end run of the real executable under Xvfb with a tray.
file(GLOB app_core_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/core/*_test.cpp)
if(app_core_tests AND TARGET kestrel_app_core)
  kestrel_add_test(app_core_test
    SOURCES ${app_core_tests} ${CMAKE_CURRENT_SOURCE_DIR}/app/core/temp_folder.cpp
    LIBS kestrel_app_core kestrel_test_support PkgConfig::SODIUM PkgConfig::SQLITE3)
endif()

file(GLOB app_gui_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/gui/*.cpp)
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
