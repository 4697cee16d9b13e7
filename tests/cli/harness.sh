# Sourced by the CLI's shell tests: $cli (the first argument), $ref (the Python
# reference), a temporary working folder removed on exit, and pass/fail, which
# print and count.
cli=$1
ref="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/reference.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
