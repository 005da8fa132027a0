# The README's commands. `make test` and `make run` install what is missing.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
CMAKE_FLAGS ?=
# Repetitions in random order, so that a noisy moment of a shared machine
# falls on both sides of a ratio; each ratio compares the least times.
BENCH_FLAGS ?= --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true

.PHONY: all bootstrap build test test-asan run screenshot bench package docs format clean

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

# The reference of libveq's public headers, as HTML in $(BUILD)/docs/html.
docs: build
	@scripts/bootstrap docs
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) --target docs

format:
	clang-format -i $$(git ls-files '*.cc' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
