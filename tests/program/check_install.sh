#!/bin/bash
# cmake --install puts the program and its manual page where a person looks for them.
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
[ -x "$prefix/bin/zelqorin" ] || fail "no $prefix/bin/zelqorin"
[ -r "$prefix/share/man/man6/zelqorin.6" ] || fail "no $prefix/share/man/man6/zelqorin.6"
"$prefix/bin/zelqorin" --version | grep -q '^zelqorin [0-9]' || fail "the installed program gives no version"
if command -v man >/dev/null 2>&1; then
  MANPATH="$prefix/share/man" man -w zelqorin >/dev/null 2>&1 || fail "man does not find the installed page"
fi
echo "installed ok"
