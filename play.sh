#!/usr/bin/env bash
# Installs what is missing, builds vorble (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install_deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORBLE_BUILD_TESTS=OFF -DVORBLE_BUILD_BENCH=OFF
cmake --build build-release -j"$(nproc)" --target vorble
exec ./build-release/vorble "$@"
