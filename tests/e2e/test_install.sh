# The Makefile as GNU users drive it: plain `make` builds the program and `make check` runs the
# tests; `make install` with PREFIX and DESTDIR puts the program, its manual page (naming the
# documentation folder of that prefix), the README, the licence and the README's pictures in
# place, and `make uninstall` removes exactly those, leaving no file behind.
. "$(dirname "$0")/lib.sh"
: "${VORTANEX_TOOLS:?VORTANEX_TOOLS must name the build directory}"
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "$VORTANEX_TOOLS")

first_target=$(make -C "$repo" -n -p 2>/dev/null | sed -n 's/^\.DEFAULT_GOAL := //p')
assert_equal "all" "$first_target" "the target of a plain make"
make -C "$repo" -n BUILD_DIR="$build" | grep -q -- "cmake --build $build --target vortanex" ||
  fail "a plain make does not build the program"
make -C "$repo" -n check BUILD_DIR="$build" | grep -q '^ctest ' || fail "make check does not run the tests"

stage=$VX_DIR/stage
make -C "$repo" --no-print-directory install BUILD_DIR="$build" DESTDIR="$stage" PREFIX=/opt/vortanex \
  >"$VX_DIR/install.log" 2>&1 || { cat "$VX_DIR/install.log"; fail "make install failed"; }
installed=$(cd "$stage" && find . -type f | sort | tr '\n' ' ')
assert_equal "./opt/vortanex/bin/vortanex ./opt/vortanex/share/doc/vortanex/LICENSE ./opt/vortanex/share/doc/vortanex/README.md ./opt/vortanex/share/doc/vortanex/docs/analysis-1296-20.svg ./opt/vortanex/share/doc/vortanex/docs/screen-page1.svg ./opt/vortanex/share/doc/vortanex/docs/screen-page2.svg ./opt/vortanex/share/doc/vortanex/docs/screen-printer-warning.svg ./opt/vortanex/share/doc/vortanex/docs/screen-title.svg ./opt/vortanex/share/doc/vortanex/docs/web-page.png ./opt/vortanex/share/man/man1/vortanex.1 " \
  "$installed" "the installed files"
[ -x "$stage/opt/vortanex/bin/vortanex" ] || fail "the program is not executable"
assert_equal "$("$VORTANEX_BIN" --version)" "$("$stage/opt/vortanex/bin/vortanex" --version)" \
  "the installed program"
grep -qx '\.I /opt/vortanex/share/doc/vortanex' "$stage/opt/vortanex/share/man/man1/vortanex.1" ||
  fail "the installed manual does not name /opt/vortanex/share/doc/vortanex"

make -C "$repo" --no-print-directory uninstall BUILD_DIR="$build" DESTDIR="$stage" PREFIX=/opt/vortanex \
  >"$VX_DIR/uninstall.log" 2>&1 || { cat "$VX_DIR/uninstall.log"; fail "make uninstall failed"; }
left=$(cd "$stage" && find . -type f | tr '\n' ' ')
assert_equal "" "$left" "the files left after make uninstall"
[ ! -e "$stage/opt/vortanex/share/doc/vortanex" ] || fail "make uninstall left the documentation folder"
pass "make, make check, make install and make uninstall"
