#!/usr/bin/env bash
# The Windows program as a file: stripped (no symbols, no DWARF sections), with a version
# resource whose product, version and copyright are those --version and LICENSE give.
#
#   VORTANEX_BIN=vortanex.exe WINEPREFIX=DIR bash tests/e2e/windows/test_program_file.sh
set -euo pipefail
: "${VORTANEX_BIN:?VORTANEX_BIN must name vortanex.exe}"
repo=$(cd "$(dirname "$0")/../../.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

sections=$(x86_64-w64-mingw32-objdump -h "$VORTANEX_BIN")
! grep -qE ' \.debug_| \.stab' <<<"$sections" || fail "vortanex.exe has debugging sections"
x86_64-w64-mingw32-objdump -t "$VORTANEX_BIN" | grep -q 'no symbols' || fail "vortanex.exe has a symbol table"

# The resource's strings are UTF-16, each name followed by its value.
value_of() { strings -el "$VORTANEX_BIN" | sed -n "/^$1\$/{n;p;q}"; }
version_text=$(wine "$VORTANEX_BIN" --version | tr -d '\r' | head -1)
[ -n "$version_text" ] || fail "no --version"
[ "$(value_of FileVersion)" = "$version_text" ] || fail "FileVersion [$(value_of FileVersion)], --version [$version_text]"
[ "vortanex $(value_of ProductVersion)" = "${version_text%% (*}" ] || fail "ProductVersion [$(value_of ProductVersion)]"
[ "$(value_of ProductName)" = Vortanex ] || fail "ProductName [$(value_of ProductName)]"
[ "$(value_of LegalCopyright)" = "$(grep -m1 '^Copyright' "$repo/LICENSE")" ] || fail "LegalCopyright [$(value_of LegalCopyright)]"
echo "vortanex.exe: $(stat -c %s "$VORTANEX_BIN") bytes, version resource of [$version_text]"
echo "PASS: the program file"
