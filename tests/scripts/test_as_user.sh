#!/usr/bin/env bash
# How the scripts share the work under sudo (scripts/deps.sh): with SUDO_USER
# set, commands run as that user with the user's home, folders root wrote go
# back to the user, a script re-runs itself as the user and ends with its
# status, and the user's display is passed on; without SUDO_USER (a root
# shell, CI) and for SUDO_USER=root, everything stays as it is. Needs root;
# the user is nobody, whom the end-to-end tests use too.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # name expected actual
  if [ "$2" = "$3" ]; then echo "PASS $1"; else echo "FAIL $1: expected '$2', got '$3'"; failures=$((failures + 1)); fi
}
deps() {  # SUDO_USER-value command...: runs the command with scripts/deps.sh sourced
  local sudo_user=$1; shift
  env -u SUDO_USER ${sudo_user:+SUDO_USER=$sudo_user} bash -c '. scripts/deps.sh; "$@"' deps "$@"
}
chmod 755 "$work"

check "under sudo: as the user" nobody "$(deps nobody as_user id -un)"
check "under sudo: the user's home" "$(getent passwd nobody | cut -d: -f6)" "$(deps nobody as_user printenv HOME)"
check "without SUDO_USER: as root" root "$(deps '' as_user id -un)"
check "SUDO_USER=root: as root" root "$(deps root as_user id -un)"

mkdir -p "$work/build/Testing" && touch "$work/build/Testing/log"
deps nobody give_back "$work/build" "$work/absent"
check "give_back: the folder and what is in it" "nobody nobody" \
  "$(stat -c %U "$work/build" "$work/build/Testing/log" | tr '\n' ' ' | sed 's/ $//')"
mkdir -p "$work/kept"
deps '' give_back "$work/kept"
check "give_back without SUDO_USER: nothing changes" root "$(stat -c %U "$work/kept")"

# A script that hands over after root's part: the user runs it again from the
# start (root's part finds nothing left to do then), to its end.
cat > "$work/script" <<'SCRIPT'
#!/usr/bin/env bash
. scripts/deps.sh
echo "before as $(id -un)"
continue_as_user "$0" "$@"
echo "user part as $(id -un): $*; DISPLAY=${DISPLAY:-}"
exit 3
SCRIPT
chmod 755 "$work/script"
status=0
out=$(env SUDO_USER=nobody DISPLAY=:42 "$work/script" a b) || status=$?
check "continue_as_user: root, then the user" "before as root|before as nobody|user part as nobody: a b; DISPLAY=:42" "$(echo "$out" | paste -sd'|')"
check "continue_as_user: the user's status" 3 "$status"
status=0
out=$(env -u SUDO_USER -u DISPLAY "$work/script" a) || status=$?
check "continue_as_user without SUDO_USER: one run" "before as root|user part as root: a; DISPLAY=" "$(echo "$out" | paste -sd'|')"

[ "$failures" -eq 0 ]
