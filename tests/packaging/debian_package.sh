#!/bin/bash
# The Debian package that `make package` builds holds every installed file
# under /usr, depends on the packages of the libraries the programs link
# (worked out by dpkg-shlibdeps), and its stripped veq runs.
# usage: debian_package.sh BUILD PREFIX   (PREFIX: an install of BUILD)
set -euo pipefail
build=$1 prefix=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$out/cpack.log")"
deb=$(ls "$out"/*.deb)
[ "$(wc -l <<<"$deb")" -eq 1 ] || fail "cpack made $deb"

(cd "$prefix" && find . -type f | sed 's|^\./|./usr/|' | sort) >"$out/installed"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort >"$out/packaged"
diff "$out/installed" "$out/packaged" >&2 ||
  fail "the package's files differ from the installed ones"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6widgets6 libqt6gui6; do
  [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] ||
    fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = korvan-world ] || fail "wrong package name"

dpkg-deb -x "$deb" "$out/root"
"$out/root/usr/bin/veq" --version >/dev/null || fail "the packaged veq does not run"
echo "$(basename "$deb"): $(wc -l <"$out/packaged") files; Depends: $depends"
