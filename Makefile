# Front door. `make run` sets up, builds and starts Vesk; `make test` sets up, lints, builds and runs
# every test. Helpers: `make lint`, `make serve`, `make bench`, `make fuzz`, `make format`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup lint build run serve test test-host test-ui test-e2e test-desktop bench fuzz format clean

setup:
	@scripts/setup

lint: setup
	@scripts/lint

build: setup
	@scripts/prepare-ui
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory

run: build
	@scripts/run

serve: build
	@$(BUILD)/vesk-serve

# Lint first: a renamed function or a missing catalog key fails here, before the long layers.
test: lint build
	@scripts/run-tests

test-host: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-ui: setup
	@scripts/prepare-ui
	@NODE_TEST_JOBS=$$(nproc) scripts/run-node-tests tests/ui

test-e2e: build
	@scripts/run-node-tests tests/e2e

test-desktop: build
	@scripts/run-desktop-tests

bench: build
	@scripts/run-bench

fuzz: setup
	@scripts/run-fuzz

format:
	@npx --no-install prettier --write --log-level warn ui/modules ui/locales scripts/bundle-ui.mjs eslint.config.mjs
	@clang-format -i $$(git ls-files 'host/*.cpp' 'host/*.h' 'tests/*.cpp' 'bench/*.cpp' 'fuzz/*.cpp' 'scripts/*.cpp')

clean:
	rm -rf $(BUILD)
