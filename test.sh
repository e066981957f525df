#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (the window test under Xvfb).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install_deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORBLE_WERROR=ON
cmake --build build -j"$(nproc)"
mkdir -p build/artifacts
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
if [ -n "${DISPLAY:-}" ]; then
  ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300
else
  xvfb-run -a -s "-screen 0 1280x720x24" ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300
fi
# The code must build with Clang as well as GCC: every target once more, compiled only.
if command -v clang++-14 >/dev/null 2>&1; then
  cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORBLE_WERROR=ON -DCMAKE_CXX_COMPILER=clang++-14
  cmake --build build-clang -j"$(nproc)"
fi
