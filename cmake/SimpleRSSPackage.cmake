# Install rules of the feed library as the SimpleRSS package, included from feed/CMakeLists.txt:
# the library and headers, SimpleRSSConfig.cmake with its version file, and simplerss.pc.
include(CMakePackageConfigHelpers)

set(SIMPLERSS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/SimpleRSS)

install(TARGETS kestrel_feed EXPORT SimpleRSSTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kestrel)
install(EXPORT SimpleRSSTargets NAMESPACE SimpleRSS:: DESTINATION ${SIMPLERSS_CMAKE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/SimpleRSSConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/SimpleRSSConfig.cmake INSTALL_DESTINATION ${SIMPLERSS_CMAKE_DIR})
# 0.x releases may break the API from one minor version to the next.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/SimpleRSSConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/SimpleRSSConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/SimpleRSSConfigVersion.cmake
        DESTINATION ${SIMPLERSS_CMAKE_DIR})

# The .pc file finds its prefix from its own place (${pcfiledir}), so it stays right when
# `cmake --install --prefix` puts the tree somewhere other than CMAKE_INSTALL_PREFIX.
file(RELATIVE_PATH SIMPLERSS_PC_TO_PREFIX
  /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/simplerss.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/simplerss.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/simplerss.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
