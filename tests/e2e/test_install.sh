# What `make install` puts where (cmake --install with a prefix and DESTDIR): the program, its
# manual page, and the README, the licence and the README's pictures under share/doc/vortanex.
. "$(dirname "$0")/lib.sh"
: "${VORTANEX_TOOLS:?VORTANEX_TOOLS must name the build directory}"

DESTDIR=$VX_DIR/stage cmake --install "$VORTANEX_TOOLS" --prefix /opt/vortanex >/dev/null ||
  fail "cmake --install failed"
installed=$(cd "$VX_DIR/stage" && find . -type f | sort | tr '\n' ' ')
assert_equal "./opt/vortanex/bin/vortanex ./opt/vortanex/share/doc/vortanex/LICENSE ./opt/vortanex/share/doc/vortanex/README.md ./opt/vortanex/share/doc/vortanex/docs/analysis-1296-20.svg ./opt/vortanex/share/doc/vortanex/docs/screen-page1.svg ./opt/vortanex/share/doc/vortanex/docs/screen-page2.svg ./opt/vortanex/share/doc/vortanex/docs/screen-printer-warning.svg ./opt/vortanex/share/doc/vortanex/docs/screen-title.svg ./opt/vortanex/share/doc/vortanex/docs/web-page.png ./opt/vortanex/share/man/man1/vortanex.1 " \
  "$installed" "the installed files"
[ -x "$VX_DIR/stage/opt/vortanex/bin/vortanex" ] || fail "the program is not executable"
assert_equal "$("$VORTANEX_BIN" --version)" "$("$VX_DIR/stage/opt/vortanex/bin/vortanex" --version)" \
  "the installed program"
pass "installed under the prefix, inside DESTDIR"
