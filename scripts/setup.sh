#!/usr/bin/env bash
# Installs the Debian packages Solvarion needs (only those missing) and
# configures the build folder. Quiet when everything is already there.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

packages=(g++ cmake ninja-build ccache pkg-config
          libopenblas-dev libopenblas-openmp-dev libsuitesparse-dev libgtest-dev
          qt6-base-dev libgl-dev xvfb xauth libemf-dev poppler-utils
          clang libclang-rt-14-dev)

# Optional: what the solver benchmark compares against (scipy's LSODA and
# SUNDIALS CVODE); installed only with "setup.sh --bench".
if [[ " $* " == *" --bench "* ]]; then
  packages+=(python3-scipy libsundials-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}" >&2
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

build="$here/build"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
