#!/usr/bin/env bash
# Runs a command inside a fresh private mount namespace in which the test can
# plug simulated instruments in as USB serial ports (usb-ns add/remove).
# Usage: in-usb-ns.sh USB-NS-SCRIPT COMMAND [ARG...]
# USB_NS_START_OPTIONS passes options to 'usb-ns start' (e.g. --no-ports).
set -euo pipefail
usbns=$1
shift
# shellcheck disable=SC2086
holder=$("$usbns" start --owner $$ ${USB_NS_START_OPTIONS:-})
trap '"$usbns" stop "$holder"' EXIT
export USB_NS_HOLDER=$holder USB_NS_TOOL=$usbns
"$usbns" exec "$holder" -- "$@"
