#!/usr/bin/env bash
# Installs what is missing, builds the program, and starts Sales
# ("./run.sh --build-only" builds and stops).
set -euo pipefail
SALES_ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$SALES_ROOT/scripts/deps.sh"
sales_install_missing "${SALES_PACKAGES[@]}"
# Only the program and the libraries it links; ./test.sh builds the tests.
sales_build Release Sales
# "./run.sh --build-only" stops here.
[ "${1:-}" = "--build-only" ] && exit 0
export SALES_HOME="${SALES_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/Sales}"
# The data folder holds the sets and their passwords: its owner's only.
(umask 077 && mkdir -p "$SALES_HOME")
exec "$SALES_ROOT/build/Sales" "$@"
