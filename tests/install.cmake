# Installs this build into a temporary prefix and uses it from outside: see install/install_test.sh.
add_test(NAME install_test
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/install_test.sh
                 ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR})
set_tests_properties(install_test PROPERTIES TIMEOUT 600 LABELS install)

# `cmake --build BUILD --target update_symbols` rewrites tests/install/symbols/ from the shared
# feed libraries of this build, for review: the list the install test checks them against.
add_custom_target(update_symbols
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/update_symbols.sh --built ${CMAKE_BINARY_DIR}
  DEPENDS kestrel_feed USES_TERMINAL VERBATIM)
