#!/bin/bash
# The examples build out of tree against the installed library alone, as a
# developer builds them: with its CMake package, with pkg-config and with
# plain c++/cc lines, against the shared and the static library (also in
# programs that throw and catch errors of their own; the Python example is
# packaging.python_module's). The library's files are first moved to
# another folder, so that the CMake package is found by its relative paths
# alone and veq.pc with its prefix given anew, as a moved tree is. Each
# program runs twice on a drives folder of its own and must have
# registered, counted and handed over its entries.
# usage: examples.sh PREFIX SOURCE_DIR
set -euo pipefail
prefix=$1 source=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sdk=$work/sdk
mkdir -p "$sdk"
cp -a "$prefix/include" "$prefix/lib" "$sdk/"
library=$(find "$sdk/lib" -name libveq.so.1)
[ -n "$library" ] || fail "no libveq.so.1 under $prefix/lib"
lib=$(dirname "$library")
export PKG_CONFIG_PATH=$lib/pkgconfig
unset PKG_CONFIG_LIBDIR
[ "$(pkg-config --modversion veq)" = "$(sed -n 's/^#define VEQ_VERSION_STRING "\(.*\)"$/\1/p' \
      "$sdk/include/veq/version.h")" ] || fail "veq.pc's version differs from version.h"
[ "$(pkg-config --variable=prefix veq)" = "$prefix" ] ||
  fail "veq.pc names $(pkg-config --variable=prefix veq), not $prefix"
pkg_config() { pkg-config --define-variable=prefix="$sdk" "$@"; }

# Runs the program "$@" twice on fresh drives; it calls itself NAME.
check_program() {
  local name=$1 label=$2
  shift 2
  local drives=$work/drives-$label
  mkdir -p "$drives/temp"
  local run
  for run in 1 2; do
    env -u TEMP -u TMP -u VEQ_PROGRAM_DIR VEQ_DRIVES="$drives" VEQ="$drives/temp" \
      "$@" >"$work/out" 2>&1 || fail "$label: run $run failed: $(cat "$work/out")"
    grep -q "^$name ran $run times" "$work/out" ||
      fail "$label: run $run said: $(cat "$work/out")"
  done
  grep -qxF "$name runs=2"$'\r' "$drives/c/ExampleCounter" ||
    fail "$label: the counter holds: $(cat -A "$drives/c/ExampleCounter")"
  local inbox=$drives/c/ExampleInbox
  [ "$(grep -c '^--- Entry by ZEF Default on ' "$inbox")" -eq 2 ] ||
    fail "$label: the inbox holds: $(cat -A "$inbox")"
  grep -qxF "$name ran 2 times"$'\r' "$inbox" || fail "$label: no second entry"
  local status=$drives/temp/STATUS
  grep -qx "$name running=No *"$'\r' "$status" ||
    fail "$label: STATUS holds: $(cat -A "$status")"
  grep -q "^$name last login date=" "$status" || fail "$label: not registered"
  echo "$label: registered, counted twice, two entries handed over"
}

# The CMake package, for the shared and the static library.
cmake_example() {
  local language=$1 build=$work/cmake-$1
  cmake -S "$source/examples/$language" -B "$build" -DCMAKE_PREFIX_PATH="$sdk" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_BUILD_TYPE=Release \
    >"$build.log" 2>&1 || fail "cmake $language: $(cat "$build.log")"
  cmake --build "$build" >>"$build.log" 2>&1 ||
    fail "building the $language example: $(cat "$build.log")"
  echo "$build/example-$language"
}
check_program "Example C++" cmake-cpp "$(cmake_example cpp)"
check_program "Example C" cmake-c "$(cmake_example c)"

# The static library through the CMake package: a copy of the example
# that names Veq::veq_static.
cp -r "$source/examples/cpp" "$work/cpp-static"
sed -i 's/Veq::veq)/Veq::veq_static)/' "$work/cpp-static/CMakeLists.txt"
cmake -S "$work/cpp-static" -B "$work/cpp-static/build" -DCMAKE_PREFIX_PATH="$sdk" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/static.log" 2>&1 &&
  cmake --build "$work/cpp-static/build" >>"$work/static.log" 2>&1 ||
  fail "the example with Veq::veq_static: $(cat "$work/static.log")"
static_program=$work/cpp-static/build/example-cpp
! readelf -d "$static_program" | grep -q 'libveq\.so' ||
  fail "Veq::veq_static linked libveq.so"
check_program "Example C++" cmake-cpp-static "$static_program"

# pkg-config and plain compiler lines.
cpp=$source/examples/cpp/main.cc c=$source/examples/c/main.c
build_line() {
  local out=$work/$1
  shift
  "$@" -o "$out" >"$out.log" 2>&1 || fail "$*: $(cat "$out.log")"
  echo "$out"
}
# shellcheck disable=SC2046
check_program "Example C++" pkg-config-cpp "$(build_line pc-cpp c++ -std=c++17 "$cpp" \
  $(pkg_config --cflags --libs veq) -Wl,-rpath,"$lib")"
# shellcheck disable=SC2046
check_program "Example C" pkg-config-c "$(build_line pc-c cc "$c" \
  $(pkg_config --cflags --libs veq) -Wall -Wextra -Werror -Wl,-rpath,"$lib")"
check_program "Example C++" plain-cpp "$(build_line plain-cpp c++ -std=c++17 \
  -I"$sdk/include" "$cpp" -L"$lib" -lveq -Wl,-rpath,"$lib")"
check_program "Example C" plain-c "$(build_line plain-c cc -I"$sdk/include" "$c" \
  -L"$lib" -lveq -Wl,-rpath,"$lib")"
check_program "Example C++" plain-cpp-static "$(build_line plain-cpp-static c++ \
  -std=c++17 -I"$sdk/include" "$cpp" "$lib/libveq.a")"
check_program "Example C" plain-c-static "$(build_line plain-c-static cc \
  -I"$sdk/include" "$c" "$lib/libveq.a" -lstdc++ -lm)"

# libveq.a in programs that throw and catch errors of their own: a C++
# program, and a C program with an object in C++. The library's errors must
# reach the one as veq::Error and the other as a code.
errors=$source/tests/packaging/static_errors
run_errors() {
  local label=$1 program=$2 expected=$3
  mkdir -p "$work/drives-$label"
  env -u TEMP -u TMP VEQ_DRIVES="$work/drives-$label" VEQ="$work" "$program" \
    >"$work/out" 2>&1 || fail "$label: $(cat "$work/out")"
  grep -q "$expected" "$work/out" || fail "$label said: $(cat "$work/out")"
  echo "$label: the library's error was caught"
}
run_errors static-errors-cpp "$(build_line static-errors-cpp c++ -std=c++17 \
  -I"$sdk/include" "$errors/errors.cc" "$lib/libveq.a")" \
  '^caught code 4: cannot find C:\\Missing'
c++ -c -o "$work/own.o" "$errors/own.cc" || fail "compiling own.cc"
cc -c -I"$sdk/include" -o "$work/errors.o" "$errors/errors.c" ||
  fail "compiling errors.c"
run_errors static-errors-c "$(build_line static-errors-c cc "$work/errors.o" \
  "$work/own.o" "$lib/libveq.a" -lstdc++ -lm)" '^code 4: veq_read_top_entry: '

