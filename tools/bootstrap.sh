#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking Kestrel needs.
# Idempotent: packages already present are skipped, so a second run costs one dpkg query.
# --bench also installs the peer feed libraries that bench/compare.py measures against.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config clang libclang-rt-14-dev
  # formatting and lint (tools/lint.sh)
  clang-format clang-tidy
  # feed library
  libpugixml-dev libxml2-dev libcurl4-openssl-dev libsodium-dev uuid-dev libsimdjson-dev
  # what libcurl.pc names for a static link (pkg-config --static simplerss-curl, whose
  # Requires.private is libcurl), which Debian's libcurl4-openssl-dev does not pull in
  libnghttp2-dev librtmp-dev libssh2-1-dev libpsl-dev libkrb5-dev libldap2-dev libzstd-dev
  libidn2-dev
  # tray program, stand-in service, command-line tool
  qt6-base-dev qt6-qpa-plugins qt6-svg-dev libcpp-httplib-dev nlohmann-json3-dev libcli11-dev
  # background checks: price history, price chart (its CMake files need the OpenGL module's,
  # which Debian 12's package does not pull in), desktop notifications over the session bus
  libsqlite3-dev qt6-charts-dev libqt6opengl6-dev dbus
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libbrotli-dev libxml2-utils desktop-file-utils locales-all
  tinyproxy libglib2.0-bin xvfb xauth trayer xdotool openbox x11-utils fonts-dejavu-core imagemagick
  python3-dbus python3-gi
  # the measuring scripts' own test compares with feedparser (bench/feed_fields_test.py);
  # bench/hostile_check.py takes peak memory from GNU time
  python3-feedparser time
  man-db groff-base curl openssl
  # the feed library's API reference (the doc target)
  doxygen
)
bench_packages=(
  # peers of bench/compare.py: gofeed (built offline with Go), KDE Syndication (feedparser
  # is in the list above)
  golang-go golang-github-mmcdole-gofeed-dev libkf5syndication-dev
  # allocation counts of the model figures (doc/performance.md)
  heaptrack
)
if [ "${1:-}" = "--bench" ]; then packages+=("${bench_packages[@]}"); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "bootstrap: installing ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
