#!/bin/sh
# Creates the wine prefixes of the end-to-end suite: $1 for this user and,
# when this user is root, $2/prefix owned by an unprivileged user (for the
# permission tests; wine runs only in a prefix its user owns).
set -e
export WINEDEBUG=-all
[ -d "$1" ] || { WINEPREFIX="$1" wineboot -i && WINEPREFIX="$1" wineserver -w; }
if [ "$(id -u)" -eq 0 ] && [ ! -d "$2/prefix" ]; then
  mkdir -p "$2"
  chmod 755 "$2"
  chown 65534:65534 "$2"
  setpriv --reuid=65534 --regid=65534 --clear-groups -- \
    env HOME="$2" WINEPREFIX="$2/prefix" sh -c 'wineboot -i && wineserver -w'
fi
