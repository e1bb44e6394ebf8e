# What the shell tests of this folder share; sourced with the build folder as $1. Gives
# source_dir, build, a temporary folder `work` (removed at the end), `fail MESSAGE` to note a
# failure, and `finish` to end with the verdict.
set -uo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
finish() {
  if ((failures)); then
    echo "$failures failed"
    exit 1
  fi
  echo "1 passed, 0 failed"
}
