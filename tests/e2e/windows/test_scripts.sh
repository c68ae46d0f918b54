# The Windows program in scripts (under wine): one design on standard output, the very bytes of
# the listing that the printer gets less its control bytes (line feeds, no CR LF), as on POSIX;
# the analysis, which needs nec2c, says it needs the POSIX build.
set -u
: "${VORTANEX_BIN:?VORTANEX_BIN must name vortanex.exe}"
repo=$(cd "$(dirname "$0")/../../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vortanex-win-scripts.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

status=0
wine "$VORTANEX_BIN" --frequency 1296 --elements 20 </dev/null >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" = 0 ] || fail "exit status $status of the listing: $(cat "$scratch/err")"
{ tail -c +7 "$repo/tests/data/listing_1296_20.bin" | tr -d '\r'; echo; } >"$scratch/expected"
cmp -s "$scratch/expected" "$scratch/out" || fail "the listing differs: $(diff "$scratch/expected" "$scratch/out" | head -5)"

wine "$VORTANEX_BIN" --freq 1296 --elements 20 --format csv </dev/null >"$scratch/out" 2>/dev/null ||
  fail "the csv failed"
grep -q "^boom_length,55.839996859586854,1418.3358989322378,55.84,1418.3$" "$scratch/out" || fail "no boom in the csv"

status=0
wine "$VORTANEX_BIN" --frequency 1296 --elements 20 --analyse </dev/null >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" = 69 ] || fail "exit status $status of the analysis, not 69"
grep -q "^vortanex: the analysis needs nec2c, which this build cannot run: use the POSIX build" "$scratch/err" ||
  fail "no clear message for the analysis: $(cat "$scratch/err")"

status=0
wine "$VORTANEX_BIN" --frequency 12 --elements 20 </dev/null >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" = 2 ] || fail "exit status $status of a frequency out of range"
echo "PASS: the Windows program in scripts"
