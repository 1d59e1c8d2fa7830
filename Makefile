# Quillo's front door. `make run` and `make test` do all the set-up on a fresh
# Debian 12 machine (run as root, or with sudo available).

BUILD_DIR ?= build
BUILD_TYPE ?= Release
CMAKE_FLAGS ?=
BENCH_DIR ?= build-bench
# CI builds treat warnings as errors; a user's build does not.
ifeq ($(CI),true)
WERROR_FLAG := -DQUILLO_WERROR=ON
else
WERROR_FLAG := -DQUILLO_WERROR=OFF
endif
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all setup configure build run test bench package clean

all: build

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(WERROR_FLAG) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@./$(BUILD_DIR)/quillo

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The Debian package, build/quillo_<version>_<arch>.deb; scripts/check-package checks it.
package: build
	@rm -f $(BUILD_DIR)/quillo_*.deb
	@cd $(BUILD_DIR) && cpack -G DEB >/dev/null && ls -1 $(CURDIR)/$(BUILD_DIR)/quillo_*.deb

# Benchmarks build in a folder of their own, so `make run` and `make test` never build them.
bench: setup
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLO_BUILD_BENCH=ON -DQUILLO_BUILD_TESTS=OFF $(WERROR_FLAG) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS)
	@bash scripts/run-benchmarks $(BENCH_DIR)

clean:
	@rm -rf $(BUILD_DIR) $(BENCH_DIR) build-asan
