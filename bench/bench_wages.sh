#!/usr/bin/env bash
# Runs the wage run benchmark on SQLite and on PostgreSQL and prints its
# figures. PostgreSQL is the server PGHOST/PGPORT/PGUSER name, or a throwaway
# cluster of its own (as test.sh makes one) when PGHOST is unset. Build first
# (./test.sh or cmake).
set -euo pipefail
SALES_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BENCH="$SALES_ROOT/build/bench/bench_wages"
[ -x "$BENCH" ] || { echo "build the project first: $BENCH is missing" >&2; exit 1; }
figures() { grep -E '^(sqlite|postgresql): '; }

echo "machine: $(nproc) x $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs), load $(cut -d' ' -f1-3 /proc/loadavg)"
SALES_TEST_BACKEND=sqlite "$BENCH" "$@" 2>/dev/null | figures
if [ -n "${PGHOST:-}" ]; then
    SALES_TEST_BACKEND=postgresql "$BENCH" "$@" 2>/dev/null | figures
else
    env -u PGPORT pg_virtualenv -t -v 15 -- env SALES_TEST_BACKEND=postgresql "$BENCH" "$@" 2>/dev/null | figures
fi
