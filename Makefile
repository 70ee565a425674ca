# Two entry points: `make run` builds optimised and starts the main job;
# `make test` builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
JOBS ?= $(shell nproc)
RUN_DIR := build
TEST_DIR := build-sanitize

.PHONY: run test setup build build-sanitize

setup:
	bash scripts/setup.sh

build: setup
	cmake -S . -B $(RUN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(RUN_DIR) -j $(JOBS)

run: build
	bash scripts/run-main.sh $(RUN_DIR)

build-sanitize: setup
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)

test: build-sanitize
	bash scripts/run-tests.sh $(TEST_DIR)
