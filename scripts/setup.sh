#!/usr/bin/env bash
# Installs the Debian packages Solvarion needs (only those missing) and
# configures the build folder. Quiet when everything is already there.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

packages=(g++ cmake ninja-build ccache pkg-config
          libsuitesparse-dev libgtest-dev libgmp-dev
          qt6-base-dev libgl-dev xvfb xauth libemf-dev poppler-utils
          clang libclang-rt-14-dev
          fonts-liberation2   # the metric twins of Arial, Times New Roman, Courier New
          fonts-dejavu-core   # DejaVu Sans: the window's controls
          fonts-urw-base35    # Nimbus Sans: the desktop tests run once more with Arial and sans-serif drawn as it
          locales)            # de_DE.UTF-8: the tests run once more under a decimal-comma locale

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

# A decimal-comma locale for the tests that check numbers do not follow the
# user's locale (made once; a second or so).
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  echo "setup: generating the locale de_DE.UTF-8" >&2
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

# Configures build/ when it is missing or when the options wanted here
# differ from those it was configured with (and, for the benchmark, when
# CMake looked for SUNDIALS before it was installed: it looks again then).
build="$here/build"
wanted=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
[[ " $* " == *" --bench "* ]] && wanted+=(-DSOLVARION_BENCH=ON)
configure=0
if [ ! -f "$build/build.ninja" ] || [ ! -f "$build/CMakeCache.txt" ]; then
  configure=1
else
  for option in "${wanted[@]}"; do
    name=${option#-D}
    name=${name%%=*}
    grep -qx "$name:[A-Z]*=${option#*=}" "$build/CMakeCache.txt" || configure=1
  done
  if [[ " $* " == *" --bench "* ]] && grep -q '^SUNDIALS_[A-Z_]*:[A-Z]*=.*NOTFOUND$' "$build/CMakeCache.txt"; then
    configure=1
  fi
fi
if ((configure)); then
  echo "setup: configuring $build" >&2
  cmake -S "$here" -B "$build" -G Ninja "${wanted[@]}" >/dev/null
fi
