#!/bin/bash
# The Debian packages that `make package` builds: korvan-world, libveq<major>
# and libveq-dev hold together every installed file under /usr, each the
# files of its part; they depend as the archive's packages do (the library's
# users on the library, dependencies on other libraries found by
# dpkg-shlibdeps); the library package declares its soname (shlibs) and
# lintian finds nothing to say about any of them; the stripped veq runs.
# usage: debian_package.sh BUILD PREFIX VERSION SOVERSION
#        (PREFIX: an install of BUILD)
set -euo pipefail
build=$1 prefix=$2 version=$3 soversion=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$out/cpack.log")"
library=libveq$soversion
for package in korvan-world "$library" libveq-dev; do
  deb=$out/${package}_${version}_$(dpkg --print-architecture).deb
  [ -f "$deb" ] || fail "cpack made no $deb: $(ls "$out")"
  [ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "$deb is not $package"
done
deb_of() { echo "$out/${1}_${version}_$(dpkg --print-architecture).deb"; }

(cd "$prefix" && find . -type f -o -type l | sed 's|^\./|./usr/|' | sort) >"$out/installed"
for deb in "$out"/*.deb; do
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}'
done | sort >"$out/packaged"
diff "$out/installed" "$out/packaged" >&2 ||
  fail "the packages' files differ from the installed ones"
library_files=$(dpkg-deb -c "$(deb_of "$library")")
grep -q '/libveq\.so\.[0-9]*\.' <<<"$library_files" || fail "$library lacks the library"
! grep -qE 'libveq\.(so|a)$|/include/' <<<"$library_files" ||
  fail "$library holds development files"
grep -q '/include/veq/veq\.h$' <<<"$(dpkg-deb -c "$(deb_of libveq-dev)")" ||
  fail "libveq-dev lacks the headers"

depends() { dpkg-deb -f "$(deb_of "$1")" Depends; }
has() { [[ ", $2," == *", $1 "* || ", $2," == *", $1,"* ]]; }
for dependency in "$library" libc6 libstdc++6 libqt6widgets6 libqt6gui6; do
  has "$dependency" "$(depends korvan-world)" ||
    fail "korvan-world's Depends lacks $dependency: $(depends korvan-world)"
done
[[ "$(depends libveq-dev)" == *"$library (= $version)"* ]] ||
  fail "libveq-dev's Depends: $(depends libveq-dev)"
has libstdc++6 "$(depends "$library")" || fail "$library's Depends: $(depends "$library")"
dpkg-deb -e "$(deb_of "$library")" "$out/control"
grep -qx "libveq $soversion $library (>= $version)" "$out/control/shlibs" ||
  fail "$library's shlibs: $(cat "$out/control/shlibs" 2>&1)"

lintian --fail-on error,warning \
  "$out"/*.deb >"$out/lintian" 2>&1 || fail "lintian: $(cat "$out/lintian")"

dpkg-deb -x "$(deb_of korvan-world)" "$out/root"
dpkg-deb -x "$(deb_of "$library")" "$out/root"
LD_LIBRARY_PATH=$(dirname "$(find "$out/root" -name "libveq.so.$soversion")") \
  "$out/root/usr/bin/veq" --version >/dev/null || fail "the packaged veq does not run"
echo "$(cd "$out" && ls -- *.deb | paste -sd' '): $(wc -l <"$out/packaged") files"
