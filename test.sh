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
# the command ends, whatever its outcome.
export SALES_REQUIRE_PG=1
pg_virtualenv -v 15 -- bash -c '
    cd "$1/build" && ctest --output-on-failure --parallel "$(nproc)" "${@:2}"
' _ "$SALES_ROOT" "$@"
