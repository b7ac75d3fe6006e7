#!/usr/bin/env bash
# Installs what is missing, builds, starts a throwaway PostgreSQL cluster on
# loopback and runs every test: database tests once on SQLite, once on PostgreSQL.
set -euo pipefail
SALES_ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$SALES_ROOT/scripts/deps.sh"
sales_install_missing "${SALES_PACKAGES[@]}" "${SALES_TEST_PACKAGES[@]}"
sales_build Release

# pg_virtualenv makes a temporary cluster on a free port, exports PGHOST,
# PGPORT, PGUSER and PGPASSWORD for the command, and removes the cluster when
# the command ends, whatever its outcome. With -t the cluster lives in a
# temporary folder of its own, also when run as root, so another run's
# cluster (or any cluster named 15/regress) does not stand in its way. The
# free port is chosen when the cluster is made and taken only when it starts:
# runs side by side make their clusters one at a time, and a PGPORT of the
# caller's (a dev cluster's) is no choice for it.
#
# A cluster of a run not under this lock can still take the chosen port
# between the choice and the start; pg_ctlcluster then refuses with "Port
# conflict" before the tests begin. Such a start is tried again with a new
# cluster, a few times. Once the tests began, their outcome stands: a run whose
# tests failed is never repeated. The cluster's setup writes its messages to
# a log that is shown afterwards; the tests write to the terminal as usual.
export SALES_REQUIRE_PG=1
exec 9>"${TMPDIR:-/tmp}/sales-test-cluster.lock"
started="$(mktemp -u "${TMPDIR:-/tmp}/sales-test-started.XXXXXX")"
setup_log="$(mktemp "${TMPDIR:-/tmp}/sales-test-cluster.XXXXXX")"
trap 'rm -f "$started" "$setup_log"' EXIT
exec 8>&2
attempts=5
for attempt in $(seq "$attempts"); do
    flock 9
    status=0
    env -u PGPORT pg_virtualenv -t -v 15 -- bash -c '
        touch "$2"
        exec 2>&8 8>&-
        flock -u 9
        exec 9>&-
        cd "$1/build" && ctest --output-on-failure --parallel "$(nproc)" "${@:3}"
    ' _ "$SALES_ROOT" "$started" "$@" 2>"$setup_log" || status=$?
    cat "$setup_log" >&2
    if [ "$status" -eq 0 ] || [ -e "$started" ] || ! grep -q "Port conflict" "$setup_log"; then
        exit "$status"
    fi
    echo "test.sh: the test cluster met a port conflict before any test ran (try $attempt of $attempts)" >&2
    [ "$attempt" -lt "$attempts" ] && sleep "$attempt"
done
exit "$status"
