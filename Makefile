# The README's commands. `make test` and `make run` install what is missing.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
SDK_BUILD ?= build-sdk
WINDOWS_BUILD ?= build-windows
CMAKE_FLAGS ?=
# Repetitions in random order, so that a noisy moment of a shared machine
# falls on both sides of a ratio; each ratio compares the least times.
BENCH_FLAGS ?= --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true

.PHONY: all bootstrap build test test-asan test-windows run screenshot bench package sdk windows docs format clean

all: build

bootstrap:
	@scripts/bootstrap

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: bootstrap $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-asan
	$(MAKE) test-windows

# The Windows build's test programs under Wine, one at a time, in a Wine
# prefix of their own that goes with the run; the mixed writers test runs the
# Linux build's veq beside veq.exe.
test-windows: build windows
	prefix=$$(mktemp -d) && trap 'WINEPREFIX=$$prefix/wine wineserver -k 2>/dev/null; rm -rf $$prefix' EXIT && \
	  cd $(WINDOWS_BUILD) && WINEPREFIX=$$prefix/wine WINEDEBUG=-all ctest --output-on-failure -j 1

test-asan: bootstrap
	cmake -S . -B $(ASAN_BUILD) -DKORVAN_SANITIZE=ON -DKORVAN_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

run: build
	scripts/run-demo $(BUILD)

screenshot: build
	scripts/run-demo $(BUILD) --screenshot docs/screenshot.png
	scripts/run-demo $(BUILD) --screenshot-together docs/together-ann.png docs/together-bob.png

bench: build
	$(BUILD)/bench/store_bench $(BENCH_FLAGS)
	$(BUILD)/bench/map_bench $(BENCH_FLAGS)
	$(BUILD)/bench/shared_disk_bench $(BENCH_FLAGS)

package: build
	cmake --build $(BUILD) --target package

# libveq alone: the library, its tests and its Debian packages (libveq1,
# libveq-dev, python3-veq, libveq-doc) in $(SDK_BUILD), without the window,
# veq, the demo or the benchmarks (docs/sdk.md).
sdk: bootstrap
	cmake -S . -B $(SDK_BUILD) -DKORVAN_LIBRARY_ONLY=ON $(CMAKE_FLAGS)
	cmake --build $(SDK_BUILD) -j $(JOBS)
	cd $(SDK_BUILD) && cpack -G DEB

# The Windows programs, cross-compiled with MinGW-w64 in $(WINDOWS_BUILD):
# libveq.dll with its import library libveq.dll.a, veq.exe, and the SDK for
# Windows as a zip (docs/install.md).
windows: bootstrap
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DKORVAN_LINUX_VEQ=$(abspath $(BUILD))/src/veq/veq $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	cd $(WINDOWS_BUILD) && cpack -G ZIP

# The reference of libveq's public headers, as HTML in $(BUILD)/docs/html
# (built with the library when doxygen is there, as bootstrap makes sure).
docs: build
	cmake --build $(BUILD) --target docs

format:
	clang-format -i $$(git ls-files '*.cc' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(SDK_BUILD) $(WINDOWS_BUILD)
