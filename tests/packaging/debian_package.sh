#!/bin/bash
# The Debian packages that `make package` (or `make sdk`) builds from the
# build this test runs in, without building anything again: together they
# hold every installed file under /usr, each the files of its part; they
# depend as the archive's packages do (the library's users on the library,
# dependencies on other libraries found by dpkg-shlibdeps); the library
# package declares its soname (shlibs) and every symbol with the version
# that first had it (symbols, checked against the library by
# dpkg-gensymbols); the library and its -dev package are Multi-Arch: same;
# libveq.a carries no debug information; veq.pc names /usr; lintian finds
# nothing to say about any of them; the stripped veq runs.
# usage: debian_package.sh BUILD PREFIX VERSION SOVERSION SYMBOLS PACKAGE...
#        (PREFIX: an install of BUILD; SYMBOLS: src/api/libveq.symbols;
#        PACKAGE: the packages to expect)
set -euo pipefail
build=$1 prefix=$2 version=$3 soversion=$4 symbols_record=$5
shift 5
packages=("$@")
fail() { echo "FAIL: $*" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
has_package() { [[ " ${packages[*]} " == *" $1 "* ]]; }

SECONDS=0
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$out/cpack.log")"
cpack_seconds=$SECONDS
library=libveq$soversion
deb_of() { ls "$out/${1}_${version}_"*.deb; }
for package in "${packages[@]}"; do
  deb=$(deb_of "$package") || fail "cpack made no $package: $(ls "$out")"
  [ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "$deb is not $package"
done
[ "$(find "$out" -maxdepth 1 -name '*.deb' | wc -l)" -eq "${#packages[@]}" ] ||
  fail "cpack made other packages: $(ls "$out")"

(cd "$prefix" && find . -type f -o -type l | sed 's|^\./|./usr/|' | sort) >"$out/installed"
for deb in "$out"/*.deb; do
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}'
done | sort >"$out/packaged"
diff "$out/installed" "$out/packaged" >&2 ||
  fail "the packages' files differ from the installed ones"
files_of() { dpkg-deb -c "$(deb_of "$1")"; }
grep -q '/libveq\.so\.[0-9]*\.' <<<"$(files_of "$library")" || fail "$library lacks the library"
! grep -qE 'libveq\.(so|a)$|/include/' <<<"$(files_of "$library")" ||
  fail "$library holds development files"
grep -q '/include/veq/veq\.h$' <<<"$(files_of libveq-dev)" ||
  fail "libveq-dev lacks the headers"
grep -q '/usr/lib/python3/dist-packages/veq\.py$' <<<"$(files_of python3-veq)" ||
  fail "python3-veq lacks the module in Python's path"
! grep -q '/usr/share/doc/.*veq\.py$' <<<"$(cat "$out/packaged")" ||
  fail "the module lies in /usr/share/doc too"
if has_package libveq-doc; then
  grep -q '/usr/share/doc/libveq-doc/html/index\.html$' <<<"$(files_of libveq-doc)" ||
    fail "libveq-doc lacks the reference"
fi

depends() { dpkg-deb -f "$(deb_of "$1")" Depends; }
has() { [[ ", $2," == *", $1 "* || ", $2," == *", $1,"* || ", $2," == *", $1:"* ]]; }
if has_package korvan-world; then
  for dependency in "$library" libc6 libstdc++6 libqt6widgets6 libqt6gui6; do
    has "$dependency" "$(depends korvan-world)" ||
      fail "korvan-world's Depends lacks $dependency: $(depends korvan-world)"
  done
fi
[[ "$(depends libveq-dev)" == *"$library (= $version)"* ]] ||
  fail "libveq-dev's Depends: $(depends libveq-dev)"
has libstdc++6 "$(depends "$library")" || fail "$library's Depends: $(depends "$library")"
has python3 "$(depends python3-veq)" && [[ "$(depends python3-veq)" == *"$library (>= $version)"* ]] ||
  fail "python3-veq's Depends: $(depends python3-veq)"
for package in "$library" libveq-dev; do
  [ "$(dpkg-deb -f "$(deb_of "$package")" Multi-Arch)" = same ] ||
    fail "$package is not Multi-Arch: same"
done

# The shlibs and symbols files; the record of the symbols against the
# packaged library.
dpkg-deb -e "$(deb_of "$library")" "$out/control"
grep -qx "libveq $soversion $library (>= $version)" "$out/control/shlibs" ||
  fail "$library's shlibs: $(cat "$out/control/shlibs" 2>&1)"
head -1 "$out/control/symbols" | grep -qx "libveq.so.$soversion $library #MINVER#" ||
  fail "$library's symbols: $(head -3 "$out/control/symbols" 2>&1)"
dpkg-deb -x "$(deb_of "$library")" "$out/root"
dpkg-gensymbols -q -p"$library" -v"$version" -c4 -I"$symbols_record" \
  -O"$out/symbols.new" -e"$(find "$out/root" -name "libveq.so.$soversion.*")" \
  >"$out/gensymbols" 2>&1 || fail "the symbols file: $(cat "$out/gensymbols")"

dpkg-deb -x "$(deb_of libveq-dev)" "$out/root"
archive=$(find "$out/root" -name libveq.a)
! readelf -S "$archive" | grep -q '\.debug_info' || fail "libveq.a holds debug information"
grep -qx 'prefix=/usr' "$out/root/usr/lib/"*/pkgconfig/veq.pc ||
  fail "veq.pc: $(head -5 "$out/root/usr/lib/"*/pkgconfig/veq.pc)"

SECONDS=0
lintian --fail-on error,warning "$out"/*.deb >"$out/lintian" 2>&1 ||
  fail "lintian: $(cat "$out/lintian")"
lintian_seconds=$SECONDS

if has_package korvan-world; then
  dpkg-deb -x "$(deb_of korvan-world)" "$out/root"
  LD_LIBRARY_PATH=$(dirname "$(find "$out/root" -name "libveq.so.$soversion")") \
    "$out/root/usr/bin/veq" --version >/dev/null || fail "the packaged veq does not run"
fi
echo "$(cd "$out" && ls -- *.deb | paste -sd' '): $(wc -l <"$out/packaged") files;" \
  "cpack ${cpack_seconds} s, lintian ${lintian_seconds} s"
