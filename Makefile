# Two commands matter: `make run` and `make test`. Both set up what they need.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The sanitizer build (clang, ASan + UBSan, fuzzing coverage): unit tests and fuzz targets only,
# at -O0 with line tables, which keeps it quick to build on two cores.
ASAN_BUILD ?= build-asan
FUZZ_RUNS ?= 20000
FUZZ_SECONDS ?= 600
FUZZ_PARALLEL ?= 1
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-19/bin/llvm-symbolizer \
	LSAN_OPTIONS=suppressions=$(abspath tests/sanitizers/lsan.supp):print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all setup pages configure native program build run test test-unit test-asan test-fuzz fuzz asan test-pages test-e2e bench clean

all: build

setup:
	@scripts/setup.sh

pages: setup
	@if [ -f package.json ]; then npm run --silent build:pages -- --outDir $(abspath $(BUILD))/pages; fi

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DBV_PAGES_DIST=$(abspath $(BUILD))/pages $(CMAKE_FLAGS) >/dev/null

native: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The program alone: unit tests and benchmarks come with `make test` and `make bench`.
program: pages configure
	@cmake --build $(BUILD) -j $(JOBS) --target brisvane-screenshot

build: pages native

run: program
	@scripts/run.sh $(BUILD)

test-unit: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan: pages
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
		-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS= -DCMAKE_CXX_FLAGS= -DBV_SANITIZE=ON \
		-DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
		-DBV_PAGES_DIST=$(abspath $(BUILD))/pages >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target unit_tests fuzz_targets

# Unit tests under ASan + UBSan: any report from project code fails.
test-asan: asan
	@cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) -E '^contract\.'

# Each fuzz target for a fixed number of executions over its corpus.
test-fuzz: asan
	@$(SANITIZER_ENV) tests/fuzz/run.sh $(ASAN_BUILD) runs $(FUZZ_RUNS)

# Each fuzz target for FUZZ_SECONDS, FUZZ_PARALLEL at a time.
fuzz: asan
	@$(SANITIZER_ENV) FUZZ_PARALLEL=$(FUZZ_PARALLEL) tests/fuzz/run.sh $(ASAN_BUILD) seconds $(FUZZ_SECONDS)

# Type check and import boundaries first: seconds, and a broken gate fails the run.
test-pages: setup
	@if [ -f package.json ]; then npm run --silent typecheck && npm run --silent check:imports && \
	  npm run --silent test:pages; fi

test-e2e: build
	@if [ -x tests/e2e/run.sh ]; then tests/e2e/run.sh $(abspath $(BUILD)); fi

test: test-unit test-asan test-fuzz test-pages test-e2e

bench: build
	@if [ -x bench/run.sh ]; then bench/run.sh $(abspath $(BUILD)); fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
