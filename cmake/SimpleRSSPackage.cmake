# Install rules of the feed library as the SimpleRSS package, included from feed/CMakeLists.txt:
# the library and its public headers,
# SimpleRSSConfig.cmake with its version file, and simplerss.pc. All in the install component
# SimpleRSS (`cmake --install BUILD --component SimpleRSS` installs the library alone).
# The libcurl HTTP client, kestrel_feed_curl, is the package's component Curl
# (find_package(SimpleRSS COMPONENTS Curl) gives SimpleRSS::Curl), with simplerss-curl.pc; it
# is installed by the install component SimpleRSSCurl.
include(CMakePackageConfigHelpers)

set(SIMPLERSS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/SimpleRSS)
set(SIMPLERSS_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/kestrel)
get_target_property(simplerss_type kestrel_feed TYPE)
if(simplerss_type STREQUAL "SHARED_LIBRARY")
  set(SIMPLERSS_SHARED ON)
else()
  set(SIMPLERSS_SHARED OFF)
endif()

install(TARGETS kestrel_feed EXPORT SimpleRSSTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT SimpleRSS
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT SimpleRSS
  FILE_SET HEADERS DESTINATION ${SIMPLERSS_INCLUDE_DIR} COMPONENT SimpleRSS)
install(EXPORT SimpleRSSTargets NAMESPACE SimpleRSS:: DESTINATION ${SIMPLERSS_CMAKE_DIR}
  COMPONENT SimpleRSS)
# The generated version header lies in the build tree (a file set cannot hold it beside the
# sources when the build folder is inside the source tree).
install(FILES ${PROJECT_BINARY_DIR}/generated/feed/version.h
  DESTINATION ${SIMPLERSS_INCLUDE_DIR}/feed COMPONENT SimpleRSS)
install(TARGETS kestrel_feed_curl EXPORT SimpleRSSCurlTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT SimpleRSSCurl
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT SimpleRSSCurl
  FILE_SET HEADERS DESTINATION ${SIMPLERSS_INCLUDE_DIR} COMPONENT SimpleRSSCurl)
install(EXPORT SimpleRSSCurlTargets NAMESPACE SimpleRSS:: DESTINATION ${SIMPLERSS_CMAKE_DIR}
  COMPONENT SimpleRSSCurl)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/SimpleRSSConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/SimpleRSSConfig.cmake INSTALL_DESTINATION ${SIMPLERSS_CMAKE_DIR})
# 0.x releases may break the API from one minor version to the next.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/SimpleRSSConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/SimpleRSSConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/SimpleRSSConfigVersion.cmake
        DESTINATION ${SIMPLERSS_CMAKE_DIR} COMPONENT SimpleRSS)

# The .pc file finds its prefix from its own place (${pcfiledir}), so it stays right when
# `cmake --install --prefix` puts the tree somewhere other than CMAKE_INSTALL_PREFIX.
file(RELATIVE_PATH SIMPLERSS_PC_TO_PREFIX
  /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
# A shared library brings its own dependencies; a static archive leaves them to the program,
# which `pkg-config --static --libs` names, libcurl's through its own .pc.
# libcurl is named for either kind: pkg-config asks for a private requirement's libraries only
# with --static.
if(SIMPLERSS_SHARED)
  set(SIMPLERSS_PC_PRIVATE "")
else()
  set(SIMPLERSS_PC_PRIVATE "Requires.private: uuid libsodium simdjson\n")
endif()
set(SIMPLERSS_CURL_PC_PRIVATE "Requires.private: libcurl\n")
configure_file(${CMAKE_CURRENT_LIST_DIR}/simplerss.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/simplerss.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/simplerss.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT SimpleRSS)
configure_file(${CMAKE_CURRENT_LIST_DIR}/simplerss-curl.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/simplerss-curl.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/simplerss-curl.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT SimpleRSSCurl)
