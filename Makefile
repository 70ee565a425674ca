# Two entry points: `make run` builds optimised and starts the main job;
# `make test` builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
JOBS ?= $(shell nproc)
RUN_DIR := build
TEST_DIR := build-sanitize
# ccache (when installed and not disabled) keys on paths below the checkout and not on the
# build folder, so a CI run in a fresh clone reuses a local build's objects.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export JOBS

.PHONY: run test setup build

setup:
	bash scripts/setup.sh

# Only what the main job runs.
build: setup
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(RUN_DIR) -j $(JOBS) --target velmora-meshbench

run: build
	bash scripts/run-main.sh $(RUN_DIR)

test: setup
	bash scripts/run-tests.sh $(TEST_DIR)
