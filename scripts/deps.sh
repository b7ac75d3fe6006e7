#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need, when missing.
# Sourced by run.sh and test.sh.
SALES_PACKAGES=(
    cmake ninja-build g++ ccache pkg-config lld
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-charts-dev libqt6opengl6-dev libgl-dev
    libsqlite3-dev libsodium-dev libcurl4-openssl-dev libfreexl-dev libxlsxwriter-dev libpq-dev
    fonts-noto-cjk qt6-translations-l10n
)
SALES_TEST_PACKAGES=(postgresql postgresql-contrib postgresql-client python3-pyftpdlib python3-openssl libbenchmark-dev python3-xlwt python3-openpyxl poppler-utils)

sales_install_missing() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# sales_build TYPE [TARGET...]: configures the build folder when it has no
# build files yet or another build type (afterwards ninja re-runs CMake itself
# when a CMakeLists.txt changes), then builds the targets named, or all of them.
sales_build() {
    local type="$1"
    shift
    local build="$SALES_ROOT/build"
    if [ ! -f "$build/build.ninja" ] ||
        ! grep -qx "CMAKE_BUILD_TYPE:STRING=$type" "$build/CMakeCache.txt" 2>/dev/null; then
        cmake -S "$SALES_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
    fi
    local targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
}
