# The manual page as the build makes it: mandoc's and groff's lint find nothing, man shows it
# without a warning, with its sections in order; its title names the version the program gives;
# OPTIONS describes every option --help lists and ENVIRONMENT every setting the program reads.
. "$(dirname "$0")/lib.sh"
: "${VORTANEX_TOOLS:?VORTANEX_TOOLS must name the build directory}"
repo=$(cd "$(dirname "$0")/../.." && pwd)
page=$VORTANEX_TOOLS/vortanex.1
[ -f "$page" ] || fail "the build made no manual page ($page)"

assert_equal "" "$(mandoc -Tlint "$page" 2>&1)" "mandoc -Tlint"
assert_equal "" "$(groff -ww -z -man "$page" 2>&1)" "groff -ww -z"
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
assert_equal "" "$warnings" "warnings from man"
shown=$(MANWIDTH=80 MAN_KEEP_FORMATTING= man -l "$page" 2>/dev/null | col -b)
[ -n "$shown" ] || fail "man shows nothing"

headings=$(printf '%s\n' "$shown" | grep -E '^[A-Z][A-Z ]+$' | tr '\n' ',')
assert_equal "NAME,SYNOPSIS,DESCRIPTION,OPTIONS,KEYS,PRINTER,ENVIRONMENT,FILES,EXIT STATUS,EXAMPLES,SEE ALSO," \
  "$headings" "the sections of the manual"

version=$("$VORTANEX_BIN" --version | head -n 1 | awk '{ print $2 }')
grep -q "^\.TH VORTANEX 1 \"[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\" \"Vortanex $version\"" "$page" ||
  fail "the title line does not give a date and version $version: $(head -n 1 "$page")"
grep -q '@[A-Z_]*@' "$page" && fail "a placeholder is left in the manual: $(grep -o '@[A-Z_]*@' "$page" | head -n 1)"

section() { printf '%s\n' "$shown" | sed -n "/^$1\$/,/^$2\$/p"; }
options=$(section OPTIONS KEYS)
for option in $("$VORTANEX_BIN" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
  grep -qE -- "^ +$option( |,|$)|, $option( |$)" <<<"$options" || fail "OPTIONS does not describe $option"
done
# SYNOPSIS gives every option the usage lines of --help give.
synopsis=$(section SYNOPSIS DESCRIPTION)
for option in $("$VORTANEX_BIN" --help | sed -n '1,/^$/p' | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
  grep -qE -- "(^|[[:space:]]|\[)$option([[:space:]]|\]|$)" <<<"$synopsis" || fail "SYNOPSIS does not give $option"
done
environment=$(section ENVIRONMENT FILES)
settings=$(grep -rhoE '"VORTANEX_[A-Z0-9_]+"' "$repo/src" | tr -d '"' | sort -u)
[ -n "$settings" ] || fail "found no settings in the sources"
for setting in $settings; do
  grep -qE "^ +$setting=" <<<"$environment" || fail "ENVIRONMENT does not describe $setting"
done
for status in 0 1 2 69; do
  section "EXIT STATUS" EXAMPLES | grep -qE "^ +$status +" || fail "EXIT STATUS does not explain $status"
done
# A setting that means nothing ends the program with 2, as an unknown option does.
status_2=$(section "EXIT STATUS" EXAMPLES | sed -n '/^ \+2 \+/,/^$/p')
[[ $status_2 == *VORTANEX_* ]] || fail "EXIT STATUS does not say that a bad setting gives 2: [$status_2]"
pass "the manual page"
