# Front door of the build. Every target installs missing Debian packages first.
.PHONY: all deps demo soak test test-clang test-release asan bench fuzz format format-check tidy clean

JOBS ?= $(shell nproc)

all: test

deps:
	@tools/install-deps

build-%: deps
	@cmake --preset $* >/dev/null
	@cmake --build --preset $* -j $(JOBS)

demo: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev -j $(JOBS) --target palewick
	@tools/demo

test: build-dev
	@ctest --preset dev

test-clang: build-dev-clang
	@ctest --preset dev-clang

test-release: build-release-clang
	@ctest --preset release-clang

asan: build-asan
	@ctest --preset asan

# Random desktop actions against the application: SOAK_ACTIONS=N and/or SOAK_SECONDS=N, SEED=N.
soak: build-dev
	@build/dev/tests/Soak/palewick-soak

bench: build-release
	@tools/run-benchmarks build/release/bench

fuzz: build-fuzz
	@tools/run-fuzzers build/fuzz/fuzz $(or $(FUZZ_SECONDS),60)

format: deps
	@tools/format

format-check: deps
	@tools/format --check

# clang-tidy's checks of .clang-tidy over src/, with the dev preset's compile commands.
tidy: deps
	@cmake --preset dev >/dev/null
	@JOBS=$(JOBS) tools/tidy build/dev

clean:
	rm -rf build
