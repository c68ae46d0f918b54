# The command line: --help and --version answer on standard output with status 0, without
# touching the terminal; every other argument is refused with a message and status 2.
. "$(dirname "$0")/lib.sh"
repo=$(cd "$(dirname "$0")/../.." && pwd)

# run ARGUMENT...: runs the program without a terminal; sets status, out and err.
run() {
  status=0
  timeout 10 setsid -w "$VORTANEX_BIN" "$@" </dev/null >"$VX_DIR/out" 2>"$VX_DIR/err" || status=$?
  out=$(cat "$VX_DIR/out")
  err=$(cat "$VX_DIR/err")
}

run --help
assert_equal 0 "$status" "exit status of --help"
assert_equal "" "$err" "standard error of --help"
[[ $out == "Usage: vortanex"* ]] || fail "--help does not begin with the usage: [$out]"
for text in "130 to 2500 MHz" "Ctrl-C" "R starts again" "man vortanex"; do
  [[ $out == *"$text"* ]] || fail "--help does not mention [$text]"
done
# Every setting the program reads is in the help text.
settings=$(grep -rhoE '"VORTANEX_[A-Z0-9_]+"' "$repo/src" | tr -d '"' | sort -u)
[ -n "$settings" ] || fail "found no settings in the sources"
for setting in $settings; do
  [[ $out == *"$setting="* ]] || fail "--help does not describe $setting"
done
longest=$(printf '%s\n' "$out" | awk '{ if (length > n) n = length } END { print n }')
[ "$longest" -le 80 ] || fail "--help has a line of $longest characters"

run --version
assert_equal 0 "$status" "exit status of --version"
assert_equal "" "$err" "standard error of --version"
version=$(sed -n 's/^project(vortanex VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
if commit=$(git -C "$repo" rev-parse --short HEAD 2>/dev/null); then
  [[ $out =~ ^"vortanex $version (commit $commit"(-dirty)?")"$ ]] ||
    fail "--version from git is [$out], not vortanex $version with commit $commit"
else
  assert_equal "vortanex $version" "$out" "--version"
fi

status=0
timeout 10 setsid -w "$VORTANEX_BIN" --help </dev/null >/dev/full 2>"$VX_DIR/err" || status=$?
assert_equal 1 "$status" "exit status of --help into a full device"
grep -q "standard output" "$VX_DIR/err" || fail "no message when the help cannot be written: [$(cat "$VX_DIR/err")]"

for arguments in "-x" "--versions" "-h" "" "--help --version" "--version x"; do
  read -r -a words <<<"$arguments"
  [ -n "$arguments" ] || words=("")
  run "${words[@]}"
  assert_equal 2 "$status" "exit status of [$arguments]"
  assert_equal "" "$out" "standard output of [$arguments]"
  [[ $err == "vortanex: "* && $err == *"--help"* ]] || fail "no clear message for [$arguments]: [$err]"
done
# A setting that means nothing is refused before the terminal is touched, with status 2.
for setting in VORTANEX_LPT1_TIMEOUT=0 VORTANEX_LPT1_TIMEOUT=2s VORTANEX_LPT1_FORMAT=pdf; do
  status=0
  timeout 10 setsid -w env "$setting" "$VORTANEX_BIN" </dev/null >"$VX_DIR/out" 2>"$VX_DIR/err" || status=$?
  assert_equal 2 "$status" "exit status with $setting"
  grep -q "^vortanex: ${setting%%=*} is " "$VX_DIR/err" || fail "no clear message for $setting: [$(cat "$VX_DIR/err")]"
done
pass "--help, --version, refused arguments and settings"
