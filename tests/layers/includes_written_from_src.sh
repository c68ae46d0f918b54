#!/usr/bin/env bash
# The include roots hold the layers apart only for includes written from src/: a relative one
# ("../report/listing.hpp") is found beside the including file, past every root. None may be.
src=$(cd "$(dirname "$0")/../../src" && pwd)
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"\.\.?/' "$src"; then
  echo "these includes are relative: write them from src/ (\"numeric/extended.hpp\")" >&2
  exit 1
fi
echo "every include in src/ is written from src/"
