# The README's pictures of the screens are those the program shows today: tools/screen-pictures
# made afresh gives the same files as docs/ holds. After a change of the screens, run it again.
. "$(dirname "$0")/lib.sh"
repo=$(cd "$(dirname "$0")/../.." && pwd)

bash "$repo/tools/screen-pictures" "$VORTANEX_BIN" "$VX_DIR/pictures" >/dev/null ||
  fail "tools/screen-pictures failed"
for picture in "$VX_DIR"/pictures/*.svg; do
  name=$(basename "$picture")
  grep -qF "(docs/$name)" "$repo/README.md" || fail "README.md does not show docs/$name"
  cmp -s "$picture" "$repo/docs/$name" ||
    fail "docs/$name is not the screen the program shows: run tools/screen-pictures"
done
assert_equal 4 "$(ls "$VX_DIR"/pictures/*.svg | wc -l)" "number of pictures made"
pass "the README's pictures are current"
