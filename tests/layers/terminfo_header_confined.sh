#!/usr/bin/env bash
# libtinfo's header defines a macro for every capability (bell, columns, clear_screen...), which
# would rename names of ours: only the terminfo wrapper includes it, and nothing includes curses.
# Given a directory, checks that one instead of the checkout (to see that the check can fail).
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
found=$(grep -rlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](ncurses/|ncursesw/)?(n?curses|term|termcap|unctrl)\.h[>"]' \
          "$root"/src "$root"/tests "$root"/bench 2>/dev/null | grep -v '/src/platform/posix/terminfo\.cpp$')
if [ -n "$found" ]; then
  printf '%s\n' "$found"
  echo "these include curses.h or term.h: only src/platform/posix/terminfo.cpp may" >&2
  exit 1
fi
echo "term.h is included by src/platform/posix/terminfo.cpp alone"
