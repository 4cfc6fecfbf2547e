#!/usr/bin/env bash
# Prints the library's own exported symbols of a shared library, demangled and sorted, one per
# line: what lies in namespace simplerss, with its type information, vtables and thunks. The
# library's ABI is this list; the instances of standard templates that a compiler happens to
# emit beside it are left out, since they change with the optimisation level.
# Usage: exported_symbols.sh LIBRARY.so
set -euo pipefail
nm -D --defined-only "$1" | awk '{ print $NF }' | c++filt |
  grep -E '^((typeinfo for|typeinfo name for|vtable for|VTT for|(non-)?virtual thunk to|guard variable for) )?simplerss::' |
  LC_ALL=C sort -u
