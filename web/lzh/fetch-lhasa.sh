#!/usr/bin/env bash
# Fetches liblhasa's source, Debian bookworm's lhasa 0.3.1-4, into DEST with
# apt-get: the source list is a list of its own, the download is checked
# against the archive's signed index, and the tarball against the checksum
# below. Leaves DEST/lhasa-0.3.1 (lib/ and COPYING) and exits 0, or exits 1.
set -euo pipefail
dest=$1
tarball=lhasa_0.3.1.orig.tar.xz
sha256=fe7b76fa4359e42c80cb11537f8769da2f5d6c479f41717394d9409d46aa983d
apt=$dest/apt
rm -rf "$apt" "$dest/lhasa-0.3.1"
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/download"
echo "deb-src http://deb.debian.org/debian bookworm main" >"$apt/sources.list"
options=(-q -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User=root)
apt-get "${options[@]}" update >"$apt/log" 2>&1
(cd "$apt/download" && apt-get "${options[@]}" source --download-only lhasa=0.3.1-4 >>"$apt/log" 2>&1)
echo "$sha256  $apt/download/$tarball" | sha256sum --check --quiet
tar -xJf "$apt/download/$tarball" -C "$dest" lhasa-0.3.1/lib lhasa-0.3.1/COPYING
