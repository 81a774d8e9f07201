#!/bin/bash
# The manual page renders without a warning, has its sections, and names every option of the
# program's usage line. With man-db it is rendered by man itself; without, a plain lint of its
# requests stands in. Every option --help tells of must be in the page.
set -u
page=$1 program=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -r "$page" ] || fail "no manual page at $page"

if command -v man >/dev/null 2>&1; then
  text=$(MANWIDTH=100 LC_ALL=C.UTF-8 man --warnings=all -l "$page" 2>warnings.$$) || fail "man could not render $page"
  warnings=$(cat warnings.$$); rm -f warnings.$$
  [ -z "$warnings" ] || fail "man warns: $warnings"
  for section in NAME SYNOPSIS OPTIONS KEYS FILES ENVIRONMENT; do
    grep -q "^$section\$" <<<"$text" || fail "no $section section"
  done
else
  head -n 1 "$page" | grep -q '^\.TH ZELQORIN 6 ' || fail "the first line is not .TH ZELQORIN 6"
  for section in NAME SYNOPSIS OPTIONS KEYS FILES ENVIRONMENT; do
    grep -q "^\.SH $section\$" "$page" || fail "no $section section"
  done
  bad=$(grep -n '^\.' "$page" | grep -Ev '^[0-9]+:\.(TH|SH|SS|TP|PP|LP|P|IP|B|I|BI|BR|IR|RB|RI|IB|br|sp)( |$)') &&
    fail "unknown requests: $bad"
  text=$(sed -e 's/\\-/-/g' "$page")
fi

help=$("$program" --help) || fail "$program --help failed"
options=$(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
[ -n "$options" ] || fail "no options in the help: $help"
for option in $options; do
  grep -q -- "$option" <<<"$text" || fail "the manual page does not name $option"
done
echo "manual page ok: $(wc -w <<<"$options") options"
