#!/usr/bin/env bash
# Installs a built Kestrel tree into a temporary prefix and checks what a user or a packager
# gets: the feed library used from outside, shared and static, each through its CMake package
# and through pkg-config; its headers; the command-line programs' conventions and the manual
# pages. The library of the kind this build did not make is built from the same sources in a
# folder of the test's own and installed alone.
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
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "${2:-$build}/CMakeCache.txt"; }
# Runs a command with its output in a log that is shown only when it fails.
logged() {
  local what=$1 log=$work/log
  shift
  "$@" >"$log" 2>&1 || { cat "$log" >&2; fail "$what"; }
}

# Install folders as GNUInstallDirs makes them: an empty cache value takes the default.
dataroot=$(cache_value CMAKE_INSTALL_DATAROOTDIR)
datadir=$(cache_value CMAKE_INSTALL_DATADIR)
datadir=$prefix/${datadir:-$dataroot}
mandir=$(cache_value CMAKE_INSTALL_MANDIR)
mandir=$prefix/${mandir:-$dataroot/man}
version=$(cache_value CMAKE_PROJECT_VERSION)
soname=libkestrel_feed.so.${version%.*}

logged "cmake --install" cmake --install "$build" --prefix "$prefix"

# A library built with sanitizers needs their run-time in every program that links it.
compiler=$(cache_value CMAKE_CXX_COMPILER)
flags=""
case $(cache_value KESTREL_SANITIZE | tr '[:upper:]' '[:lower:]') in
  on | yes | true | 1 | address) flags="-fsanitize=address,undefined -fno-omit-frame-pointer" ;;
  thread) flags="-fsanitize=thread -fno-omit-frame-pointer" ;;
esac

# The same library of the other kind: shared when this build is static, and the other way.
if [ "$(cache_value BUILD_SHARED_LIBS)" = OFF ]; then
  kinds=(static shared)
  other_shared=ON
else
  kinds=(shared static)
  other_shared=OFF
fi
other_build=$work/other-build
other_prefix=$work/other-prefix
logged "configuring the ${kinds[1]} library" cmake -S "$source" -B "$other_build" -G Ninja \
  -DBUILD_SHARED_LIBS=$other_shared -DKESTREL_BUILD_APP=OFF -DKESTREL_BUILD_TESTS=OFF \
  -DKESTREL_SANITIZE="$(cache_value KESTREL_SANITIZE)" \
  -DCMAKE_BUILD_TYPE="$(cache_value CMAKE_BUILD_TYPE)" -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$(cache_value CMAKE_CXX_COMPILER_LAUNCHER)"
logged "building the ${kinds[1]} library" \
  cmake --build "$other_build" --target kestrel_feed kestrel_feed_curl
logged "installing the ${kinds[1]} library" \
  cmake --install "$other_build" --prefix "$other_prefix" --component SimpleRSS
logged "installing the ${kinds[1]} libcurl client" \
  cmake --install "$other_build" --prefix "$other_prefix" --component SimpleRSSCurl

# The library of one kind, installed in one prefix: its files, and a program outside the tree
# that reads the fixture with it, built through find_package(SimpleRSS) and through pkg-config.
check_library() {
  local kind=$1 root=$2
  local pc consumer=$work/consumer-$kind includedir libdir
  pc=$(find "$root" -name simplerss.pc)
  [ -n "$pc" ] || fail "$kind: simplerss.pc not installed"
  pkgc() { PKG_CONFIG_PATH=$(dirname "$pc") pkg-config "$@" simplerss; }
  includedir=$(pkgc --variable=includedir)
  libdir=$(pkgc --variable=libdir)

  # Public headers only, and each of them compiles with no other include folder than the
  # installed one.
  [ -z "$(find "$root" -name '*_p.h')" ] || fail "$kind: internal headers installed"
  (cd "$includedir" && find feed -name '*.h' -printf '#include <%p>\n') >"$work/all.cpp"
  # shellcheck disable=SC2046 # a word list
  # No -std= of its own: simplerss.pc brings the standard the headers need.
  logged "$kind: the installed headers do not compile" \
    "$compiler" -fsyntax-only $(pkgc --cflags) "$work/all.cpp"

  case $kind in
    shared)
      [ -z "$(find "$root" -name libkestrel_feed.a)" ] || fail "shared: a static archive installed"
      [ "$(readelf -d "$libdir/libkestrel_feed.so" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')" = "$soname" ] ||
        fail "shared: the SONAME is not $soname"
      # The ABI is what the repository lists, whatever options the library was built with.
      for library in "$libdir"/libkestrel_feed*.so; do
        local name list
        name=$(basename "$library" .so)
        list=$source/tests/install/symbols/$name.txt
        [ -f "$list" ] || fail "shared: no list of the symbols of $name (tools/update_symbols.sh)"
        bash "$source/tools/exported_symbols.sh" "$library" >"$work/exported"
        # UndefinedBehaviorSanitizer's vptr check makes the compiler emit the vtable and type
        # information of every polymorphic class it sees, abstract and inline ones included:
        # in a sanitized build those extras are no change of the ABI. Nothing may be missing.
        if [ -n "$flags" ]; then
          LC_ALL=C comm -13 "$list" "$work/exported" |
            { grep -E '^(vtable for|typeinfo for|typeinfo name for) simplerss::' || true; } \
            >"$work/sanitizer-extras"
          LC_ALL=C comm -23 "$work/exported" "$work/sanitizer-extras" >"$work/exported.checked"
          mv "$work/exported.checked" "$work/exported"
        fi
        if ! diff -u "$list" "$work/exported" >"$work/abi.diff"; then
          cat "$work/abi.diff" >&2
          fail "shared: $name exports other symbols than tests/install/symbols/$name.txt lists;" \
            "if the change is meant, run tools/update_symbols.sh (doc/contributing.md: the SONAME)"
        fi
      done
      ;;
    static)
      [ -z "$(find "$root" -name 'libkestrel_feed.so*')" ] || fail "static: a shared library installed"
      ;;
  esac

  # find_package(SimpleRSS) through CMAKE_PREFIX_PATH, in a project of its own.
  logged "$kind: building the consumer with find_package" \
    cmake -S "$source/tests/install/consumer" -B "$consumer" -G Ninja \
    -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_PREFIX_PATH="$root" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags"
  logged "$kind: building the consumer with find_package" cmake --build "$consumer"
  case "$(cache_value SimpleRSS_DIR "$consumer")" in
    "$root"/*) ;;
    *) fail "$kind: find_package(SimpleRSS) found a package outside the install prefix" ;;
  esac
  check_consumer "$kind" "$consumer/feed-title" "find_package"
  [ "$("$consumer/feed-model" "$fixture")" = "Riverside Gazette
3 items, 3 dated
first: Footbridge reopens after repairs at 1715672400
version $version $version
List index out of bounds (99)
TXMLType 99" ] || fail "$kind: the model consumer printed: $("$consumer/feed-model" "$fixture" 2>&1)"
  check_fetch_consumer "$kind" "$consumer/feed-fetch" "find_package"

  # pkg-config and the compiler command a user types, `g++ main.cpp $(pkg-config --cflags
  # --libs simplerss)` (with --static for the archive), nothing else but the sanitizers' flags
  # when the library has them. The shared library's users need none of its own dependencies.
  local static_option=""
  if [ "$kind" = static ]; then
    static_option=--static
  else
    [ -z "$(pkgc --print-requires-private)" ] ||
      fail "shared: simplerss.pc asks for private dependencies"
  fi
  # shellcheck disable=SC2046,SC2086 # the flags are word lists
  logged "$kind: building the consumer with pkg-config" \
    "$compiler" $flags "$source/tests/install/consumer/main.cpp" -o "$work/feed-title-pc-$kind" \
    $(pkgc $static_option --cflags --libs)
  LD_LIBRARY_PATH=$libdir check_consumer "$kind" "$work/feed-title-pc-$kind" "pkg-config"

  local curl_pc=${pc%/*}/simplerss-curl.pc
  [ -f "$curl_pc" ] || fail "$kind: simplerss-curl.pc not installed"
  # shellcheck disable=SC2046,SC2086 # the flags are word lists
  logged "$kind: building the libcurl consumer with pkg-config" \
    "$compiler" $flags "$source/tests/install/consumer/fetch.cpp" -o "$work/feed-fetch-pc-$kind" \
    $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config $static_option --cflags --libs simplerss-curl)
  LD_LIBRARY_PATH=$libdir check_fetch_consumer "$kind" "$work/feed-fetch-pc-$kind" "pkg-config"

  # The README's example, as a reader copies it into main.cpp and builds it the same way.
  sed -n '/^```cpp$/,/^```$/{/^```/d;p}' "$source/README.md" >"$work/readme-$kind.cpp"
  [ -s "$work/readme-$kind.cpp" ] || fail "README.md has no C++ example"
  # shellcheck disable=SC2046,SC2086 # the flags are word lists
  logged "$kind: building the README example with pkg-config" \
    "$compiler" $flags "$work/readme-$kind.cpp" -o "$work/readme-$kind" \
    $(pkgc $static_option --cflags --libs)
  [ "$(LD_LIBRARY_PATH=$libdir "$work/readme-$kind" "$fixture" | head -n 1)" = "${expected%%$'\n'*}" ] ||
    fail "$kind: the README example read the fixture wrongly"
  # Each example of doc/library.md, as a fresh consumer builds it: the plain command, and the
  # examples' own CMake project against the installed package.
  for example in "$source"/examples/*.cpp; do
    # shellcheck disable=SC2046,SC2086 # the flags are word lists
    logged "$kind: building $(basename "$example") with pkg-config" \
      "$compiler" $flags "$example" -o "$work/example-$kind" \
      $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config $static_option --cflags --libs \
        "$(grep -q curl_http_client.h "$example" && echo simplerss-curl || echo simplerss)")
  done
  logged "$kind: configuring the examples with find_package" \
    cmake -S "$source/examples" -B "$work/examples-$kind" -G Ninja \
    -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_PREFIX_PATH="$root" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags"
  logged "$kind: building the examples with find_package" cmake --build "$work/examples-$kind"
  [ "$(LD_LIBRARY_PATH=$libdir "$work/examples-$kind/example_read_memory")" = \
    "Harbour notices: Slipway closed on Friday (Mon, 06 Sep 2021 16:45:00 +0100)" ] ||
    fail "$kind: the read_memory example built with find_package printed something else"

  [ "$(pkgc --modversion)" = "$version" ] ||
    fail "$kind: simplerss.pc has the wrong version"
}

# The consumer program reads the fixture right, and uses the library of the kind it was built
# against: the shared one by its SONAME, or none at all when the archive was linked in.
check_consumer() {
  local kind=$1 program=$2 how=$3 needed
  [ "$("$program" "$fixture")" = "$expected" ] ||
    fail "$kind: the $how consumer read the fixture wrongly"
  needed=$(readelf -d "$program" | sed -n 's/.*NEEDED.*\[\(libkestrel_feed[^]]*\)\]/\1/p')
  case $kind in
    shared) [ "$needed" = "$soname" ] || fail "shared: the $how consumer does not need $soname" ;;
    static) [ -z "$needed" ] || fail "static: the $how consumer needs $needed" ;;
  esac
}

# The libcurl client's consumer reaches the client: nothing listens on port 1 of loopback, so
# the honest connection failure is its answer. A program that reads files only (feed-title)
# loads no libcurl, through the feed library neither.
check_fetch_consumer() {
  local kind=$1 program=$2 how=$3 status=0
  "$program" http://127.0.0.1:1/feed >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 1 ] && [ "$(cat "$work/err")" = \
    "feed-fetch: Cannot connect to 127.0.0.1 port 1: Connection refused" ] ||
    fail "$kind: the $how libcurl consumer said: $(cat "$work/err")"
  ! ldd "${program%/*}/feed-title${program##*/feed-fetch}" | grep -q 'libcurl\|kestrel_feed_curl' ||
    fail "$kind: a program that reads files loads libcurl"
}

check_library "${kinds[0]}" "$prefix"
check_library "${kinds[1]}" "$other_prefix"

# The installed programs: help and version on standard output with status 0, a usage
# error on standard error only with status 2; and their manual pages.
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

# The tray program, when this build has it: its menu entry, icon and help page.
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
