# Every target installs what is missing, configures and builds before it acts.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps configure build run test bench screenshots clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	cd $(BUILD_DIR)/bin && ./talvenor

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ./bench/talvenor_bench
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ./bench/talvenor_bench_view

# The file choice, profile and question screens rendered offscreen to build/screenshots/.
screenshots: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ./tools/talvenor_screenshots screenshots

clean:
	rm -rf $(BUILD_DIR)
