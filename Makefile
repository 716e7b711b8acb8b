# Two commands matter: `make run` and `make test`. Both set up what they need.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all setup pages configure native program build run test test-unit test-pages test-e2e bench clean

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

# Type check and import boundaries first: seconds, and a broken gate fails the run.
test-pages: setup
	@if [ -f package.json ]; then npm run --silent typecheck && npm run --silent check:imports && \
	  npm run --silent test:pages; fi

test-e2e: build
	@if [ -x tests/e2e/run.sh ]; then tests/e2e/run.sh $(abspath $(BUILD)); fi

test: test-unit test-pages test-e2e

bench: build
	@if [ -x bench/run.sh ]; then bench/run.sh $(abspath $(BUILD)); fi

clean:
	rm -rf $(BUILD)
