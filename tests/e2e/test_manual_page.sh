# The manual page: man shows it without a warning, with its sections in order, and its
# ENVIRONMENT section describes every setting the program reads.
. "$(dirname "$0")/lib.sh"
repo=$(cd "$(dirname "$0")/../.." && pwd)
page=$repo/docs/vortanex.1

warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
assert_equal "" "$warnings" "warnings from man"
shown=$(MANWIDTH=80 MAN_KEEP_FORMATTING= man -l "$page" 2>/dev/null | col -b)
[ -n "$shown" ] || fail "man shows nothing"

headings=$(printf '%s\n' "$shown" | grep -E '^[A-Z][A-Z ]+$' | tr '\n' ',')
assert_equal "NAME,SYNOPSIS,DESCRIPTION,KEYS,PRINTER,ENVIRONMENT,EXIT STATUS,EXAMPLES,SEE ALSO," \
  "$headings" "the sections of the manual"

environment=$(printf '%s\n' "$shown" | sed -n '/^ENVIRONMENT$/,/^EXIT STATUS$/p')
settings=$(grep -rhoE '"VORTANEX_[A-Z0-9_]+"' "$repo/src" | tr -d '"' | sort -u)
[ -n "$settings" ] || fail "found no settings in the sources"
for setting in $settings; do
  grep -qE "^ +$setting=" <<<"$environment" || fail "ENVIRONMENT does not describe $setting"
done
for status in 0 1 2; do
  printf '%s\n' "$shown" | sed -n '/^EXIT STATUS$/,/^EXAMPLES$/p' | grep -qE "^ +$status +" ||
    fail "EXIT STATUS does not explain $status"
done
# A setting that means nothing ends the program with 2, as an unknown argument does.
status_2=$(printf '%s\n' "$shown" | sed -n '/^EXIT STATUS$/,/^EXAMPLES$/p' | sed -n '/^ \+2 \+/,/^$/p')
[[ $status_2 == *VORTANEX_* ]] || fail "EXIT STATUS does not say that a bad setting gives 2: [$status_2]"
pass "the manual page"
