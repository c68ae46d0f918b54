# The command line: --help and --version answer on standard output with status 0, without
# touching the terminal, also abbreviated; every argument that is no option is refused with a
# one-line message and status 2 (the design options are test_scripts.sh's).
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
[ "$longest" -le 79 ] || fail "--help has a line of $longest characters"
[[ $(printf '%s\n' "$out" | tail -n 1) == "Report bugs as the README says: /"*"/README.md" ]] ||
  fail "--help does not end with where to report bugs: [$(printf '%s\n' "$out" | tail -n 1)]"
help=$out
for abbreviation in --hel --h "--help --version" "--help --"; do
  read -r -a words <<<"$abbreviation"
  run "${words[@]}"
  assert_equal 0 "$status" "exit status of $abbreviation"
  assert_equal "$help" "$out" "the help as $abbreviation gives it"
done

run --vers
assert_equal 0 "$status" "exit status of --vers"
assert_equal "" "$err" "standard error of --vers"
# The GNU form: the version, then the copyright and licence lines.
assert_equal "Copyright (c) the Vortanex developers.
License MIT: <https://opensource.org/licenses/MIT>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law." "$(printf '%s\n' "$out" | tail -n +2)" "the lines after the version"
grep -q "^Copyright (c) the Vortanex developers" "$repo/LICENSE" || fail "LICENSE holds another copyright line"
out=$(printf '%s\n' "$out" | head -n 1)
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

for arguments in "-x" "--versions" "-h" "" "--version x" "-- --help" "--frequency" "--colour=red"; do
  read -r -a words <<<"$arguments"
  [ -n "$arguments" ] || words=("")
  run "${words[@]}"
  assert_equal 2 "$status" "exit status of [$arguments]"
  assert_equal "" "$out" "standard output of [$arguments]"
  [[ $err == "vortanex: "* && $err == *"--help"* && $err != *$'\n'* ]] || fail "no clear one-line message for [$arguments]: [$err]"
done
# A setting that means nothing is refused before the terminal is touched, with status 2.
for setting in VORTANEX_LPT1_TIMEOUT=0 VORTANEX_LPT1_TIMEOUT=2s VORTANEX_LPT1_FORMAT=pdf; do
  status=0
  timeout 10 setsid -w env "$setting" "$VORTANEX_BIN" </dev/null >"$VX_DIR/out" 2>"$VX_DIR/err" || status=$?
  assert_equal 2 "$status" "exit status with $setting"
  grep -q "^vortanex: ${setting%%=*} is " "$VX_DIR/err" || fail "no clear message for $setting: [$(cat "$VX_DIR/err")]"
done
pass "--help, --version, refused arguments and settings"
