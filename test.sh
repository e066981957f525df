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
