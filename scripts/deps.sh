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

# Under sudo, what the scripts build belongs to the user who typed the command
# and the program runs as that user: root does only what needs it (apt-get,
# the namespace harness). As root without SUDO_USER (a root shell, CI) and as
# an ordinary user, everything runs as it is.
INVOKING_USER=
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  INVOKING_USER=$SUDO_USER
  INVOKING_HOME=$(getent passwd "$INVOKING_USER" | cut -d: -f6)
fi

# Runs a command as that user, with the user's home; as it is otherwise.
as_user() {
  if [ -z "$INVOKING_USER" ]; then "$@"; return; fi
  runuser -u "$INVOKING_USER" -- env HOME="$INVOKING_HOME" USER="$INVOKING_USER" LOGNAME="$INVOKING_USER" \
    XDG_CACHE_HOME="${XDG_CACHE_HOME:-$INVOKING_HOME/.cache}" "$@"
}

# Gives folders back to that user: what root wrote into a build (test logs),
# or a whole build an earlier run as root left behind.
give_back() {
  [ -n "$INVOKING_USER" ] || return 0
  local d
  for d in "$@"; do
    [ ! -e "$d" ] || chown -R "$INVOKING_USER:" "$d"
  done
}

# The user's display and session bus: what sudo kept of them (DISPLAY and
# XAUTHORITY by default), the rest from the environment of the nearest process
# of the user's above us (the shell that ran sudo), so that the window opens on
# that user's desktop. Prints NAME=VALUE lines for env.
user_session_env() {
  local pid=$$ uid name value found=()
  uid=$(id -u "$INVOKING_USER")
  while [ "$pid" -gt 1 ] && [ "$(stat -c %u /proc/$pid)" != "$uid" ]; do
    pid=$(awk '{print $4}' /proc/$pid/stat)
  done
  [ "$pid" -le 1 ] || mapfile -t found < <(tr '\0' '\n' < /proc/$pid/environ)
  for name in DISPLAY XAUTHORITY WAYLAND_DISPLAY XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS XDG_SESSION_TYPE; do
    value=${!name:-}
    [ -n "$value" ] || value=$(printf '%s\n' "${found[@]}" | sed -n "s/^$name=//p" | head -n1)
    [ -n "$value" ] || [ "$name" != XDG_RUNTIME_DIR ] || [ ! -d "/run/user/$uid" ] || value=/run/user/$uid
    [ -z "$value" ] || echo "$name=$value"
  done
}

# Starts the program (or any command) as that user on that user's display.
as_user_on_display() {
  if [ -z "$INVOKING_USER" ]; then "$@"; return; fi
  local session=()
  mapfile -t session < <(user_session_env)
  as_user "${session[@]}" "$@"
}

# Once root's part is done, runs the calling script again as that user (on
# the user's display) and ends with its status; returns at once otherwise.
# Usage: continue_as_user "$0" "$@"
continue_as_user() {
  [ -n "$INVOKING_USER" ] || return 0
  local status=0
  as_user_on_display "$@" || status=$?
  exit "$status"
}

# locales: its list of supported locales tells the program a locale's encoding.
BUILD_PACKAGES=(g++ cmake make pkg-config qt6-base-dev libgl1-mesa-dev libserialport-dev zlib1g-dev locales qt6-l10n-tools
                qt6-translations-l10n)
TEST_PACKAGES=(ccache xvfb xauth x11-utils xdotool xclip python3 python3-xlrd python3-openpyxl libreoffice-calc-nogui
               fonts-noto-cjk imagemagick clang libclang-rt-14-dev util-linux
               libspreadsheet-writeexcel-perl)
# scripts/package, and the checks of the package it makes.
PACKAGE_PACKAGES=(dpkg-dev file lintian desktop-file-utils man-db udev)
BENCH_PACKAGES=(libbenchmark-dev libspreadsheet-writeexcel-perl python3-xlsxwriter python3-openpyxl libreoffice-calc-nogui)
