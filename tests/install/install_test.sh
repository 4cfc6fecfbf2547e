#!/usr/bin/env bash
# Installs a built Kestrel tree into a temporary prefix and checks what a user or a packager
# gets: the feed library used from outside (CMake package and pkg-config), the command-line
# programs' conventions, and the manual pages.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fixture=$source/tests/data/golden/rss_news_feed.xml
expected=$'Riverside Gazette\n3'

fail() { echo "FAIL: $*" >&2; exit 1; }
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

# Install folders as GNUInstallDirs makes them: an empty cache value takes the default.
dataroot=$(cache_value CMAKE_INSTALL_DATAROOTDIR)
datadir=$(cache_value CMAKE_INSTALL_DATADIR)
datadir=$prefix/${datadir:-$dataroot}
mandir=$(cache_value CMAKE_INSTALL_MANDIR)
mandir=$prefix/${mandir:-$dataroot/man}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install"; }

# A library built with sanitizers needs their run-time in every program that links it.
compiler=$(cache_value CMAKE_CXX_COMPILER)
flags=""
if [ "$(cache_value KESTREL_SANITIZE)" = ON ]; then
  flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
fi

# 1. find_package(SimpleRSS) through CMAKE_PREFIX_PATH, in a project of its own.
cmake -S "$source/tests/install/consumer" -B "$work/consumer" -G Ninja \
  -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >"$work/consumer.log" 2>&1 &&
  cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1 ||
  { cat "$work/consumer.log" >&2; fail "building the consumer with find_package"; }
case "$(sed -n 's/^SimpleRSS_DIR:[A-Z]*=//p' "$work/consumer/CMakeCache.txt")" in
  "$prefix"/*) ;;
  *) fail "find_package(SimpleRSS) found a package outside the install prefix" ;;
esac
[ "$("$work/consumer/feed-title" "$fixture")" = "$expected" ] ||
  fail "the find_package consumer read the fixture wrongly"

# 2. pkg-config and a plain compiler command; the library is static, hence --static.
pc=$(find "$prefix" -name simplerss.pc)
[ -n "$pc" ] || fail "simplerss.pc not installed"
export PKG_CONFIG_PATH=$(dirname "$pc")
# shellcheck disable=SC2046,SC2086 # the flags are word lists
"$compiler" -std=c++20 $flags $(pkg-config --cflags simplerss) \
  "$source/tests/install/consumer/main.cpp" -o "$work/feed-title-pc" \
  $(pkg-config --static --libs simplerss) || fail "building the consumer with pkg-config"
[ "$("$work/feed-title-pc" "$fixture")" = "$expected" ] ||
  fail "the pkg-config consumer read the fixture wrongly"
[ "$(pkg-config --modversion simplerss)" = "$(cache_value CMAKE_PROJECT_VERSION)" ] ||
  fail "simplerss.pc has the wrong version"

# 3. The installed programs: help and version on standard output with status 0, a usage
# error on standard error only with status 2; and their manual pages.
version=$(cache_value CMAKE_PROJECT_VERSION)
programs=(kestrel-feed kestrel-service)
[ "$(cache_value KESTREL_BUILD_APP)" = ON ] && programs+=(kestrel)
for program in "${programs[@]}"; do
  exe=$prefix/bin/$program
  [ -x "$exe" ] || fail "$program not installed"
  out=$("$exe" --help) || fail "$program --help exited with $?"
  grep -q -- --version <<<"$out" || fail "$program --help does not list --version"
  out=$("$exe" --version) || fail "$program --version exited with $?"
  [ "$out" = "$program $version" ] || fail "$program --version printed '$out'"
  status=0
  "$exe" --no-such-option >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 2 ] || fail "$program with an unknown option exited with $status"
  [ ! -s "$work/out" ] && [ -s "$work/err" ] || fail "$program put its usage error on stdout"

  page=$mandir/man1/$program.1
  [ -f "$page" ] || fail "no manual page for $program"
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "manual page of $program: $warnings"
done

# 4. The tray program, when this build has it: its menu entry, icon and help page.
if [ "$(cache_value KESTREL_BUILD_APP)" = ON ]; then
  [ -x "$prefix/bin/kestrel" ] || fail "kestrel not installed"
  entry=$datadir/applications/kestrel.desktop
  [ -f "$entry" ] || fail "kestrel.desktop not installed"
  report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
  ! grep -q 'error:' <<<"$report" || fail "desktop-file-validate: $report"
  [ -x "$prefix/bin/$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")" ] ||
    fail "the menu entry's Exec names no installed program"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -s "$datadir/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "icon $icon not installed in the hicolor theme"
  # The program looks for its help page in DATADIR/kestrel (KESTREL_DATA_DIR).
  [ -s "$datadir/kestrel/Kestrel.html" ] || fail "help page not installed"
fi

echo "install test passed"
