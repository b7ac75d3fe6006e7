#!/usr/bin/env bash
# Installs what is missing, builds, and starts Sales.
set -euo pipefail
SALES_ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$SALES_ROOT/scripts/deps.sh"
sales_install_missing "${SALES_PACKAGES[@]}"
sales_build Release
export SALES_HOME="${SALES_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/Sales}"
mkdir -p "$SALES_HOME"
exec "$SALES_ROOT/build/Sales" "$@"
