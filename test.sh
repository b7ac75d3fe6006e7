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
export SALES_REQUIRE_PG=1
exec 9>"${TMPDIR:-/tmp}/sales-test-cluster.lock"
flock 9
env -u PGPORT pg_virtualenv -t -v 15 -- bash -c '
    flock -u 9
    exec 9>&-
    cd "$1/build" && ctest --output-on-failure --parallel "$(nproc)" "${@:2}"
' _ "$SALES_ROOT" "$@"
