# The README's worked example of the analysis is what the program and nec2c give today:
# tools/analysis-example made afresh gives the README's text and docs/analysis-1296-20.svg.
. "$(dirname "$0")/lib.sh"
repo=$(cd "$(dirname "$0")/../.." && pwd)

bash "$repo/tools/analysis-example" "$VORTANEX_BIN" "$VX_DIR/example" >/dev/null || fail "tools/analysis-example failed"
cmp -s "$VX_DIR/example/analysis-1296-20.svg" "$repo/docs/analysis-1296-20.svg" ||
  fail "docs/analysis-1296-20.svg is not what the program makes: run tools/analysis-example"
grep -qF "(docs/analysis-1296-20.svg)" "$repo/README.md" || fail "README.md does not show docs/analysis-1296-20.svg"
python3 - "$repo/README.md" "$VX_DIR/example/analysis-1296-20.txt" <<'PY' || fail "README.md's example is not what the program prints: run tools/analysis-example"
import sys
readme = open(sys.argv[1], encoding="utf-8").read()
block = readme.split("<!-- analysis-1296-20 -->\n", 1)[1].split("<!-- end of analysis-1296-20 -->\n", 1)[0]
printed = open(sys.argv[2], encoding="utf-8").read()
sys.exit(0 if block == "```\n$ vortanex --frequency 1296 --elements 20 --analyse --svg analysis.svg\n" + printed + "```\n" else 1)
PY
pass "the README's analysis example is current"
