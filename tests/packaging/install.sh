#!/bin/sh
# Installs the build BUILD into a fresh prefix PREFIX, as a user would.
set -eu
build=$1 prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
