# Front door of the build. Every target installs missing Debian packages first.
.PHONY: all deps demo test test-clang test-release asan bench fuzz format format-check clean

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

bench: build-release
	@tools/run-benchmarks build/release/bench

fuzz: build-fuzz
	@tools/run-fuzzers build/fuzz/fuzz $(or $(FUZZ_SECONDS),60)

format: deps
	@tools/format

format-check: deps
	@tools/format --check

clean:
	rm -rf build
