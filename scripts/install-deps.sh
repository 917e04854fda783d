#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Skips what is already installed; safe to run more than once.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libpoco-dev libboost-dev libssl-dev libsqlite3-dev sqlite3
  qtbase5-dev qtbase5-private-dev libqt5sql5-sqlite qttools5-dev qttools5-dev-tools qttranslations5-l10n
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  knxd knxd-tools tshark iproute2 xvfb imagemagick librsvg2-bin python3 poppler-utils xdotool strace openbox x11-utils libxcb1-dev
  clang libclang-rt-14-dev lld
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# tshark asks whether non-root users may capture; answer no without a prompt.
echo "wireshark-common wireshark-common/install-setuid boolean false" | $SUDO debconf-set-selections
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
