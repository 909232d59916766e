# Sourced by the other scripts: installs with apt-get whatever of a list is missing.
# Usage: need_packages pkg...
need_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root to install them)" >&2
    return 1
  fi
  echo "installing: ${missing[*]}" >&2
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# locales: its list of supported locales tells the program a locale's encoding.
BUILD_PACKAGES=(g++ cmake make pkg-config qt6-base-dev qt6-base-private-dev libgl1-mesa-dev libserialport-dev libxlsxwriter-dev locales qt6-l10n-tools
                qt6-translations-l10n)
TEST_PACKAGES=(xvfb xauth x11-utils xdotool xclip python3 python3-xlrd python3-openpyxl libreoffice-calc-nogui
               fonts-noto-cjk imagemagick clang libclang-rt-14-dev util-linux
               libspreadsheet-writeexcel-perl)
# scripts/package, and the checks of the package it makes.
PACKAGE_PACKAGES=(dpkg-dev file lintian desktop-file-utils man-db udev)
BENCH_PACKAGES=(libbenchmark-dev libspreadsheet-writeexcel-perl python3-xlsxwriter python3-openpyxl libreoffice-calc-nogui)
