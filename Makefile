# Every target installs what is missing, configures and builds before it acts.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps configure build run test test-asan fuzz bench screenshots format format-check clean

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

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer. Leak
# checking stays on: the suite runs leak-free on the offscreen platform, so a leak is ours.
# Any report of undefined behaviour ends the test that caused it.
ASAN_BUILD_DIR ?= build-asan
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test-asan:
	@$(SANITIZER_ENV) $(MAKE) --no-print-directory test BUILD_DIR=$(ASAN_BUILD_DIR) \
		CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVENOR_SANITIZE=ON"

# A short fuzzing run over the assessment file check and reads: the store built by clang with
# libFuzzer and the sanitizers, seeds made by code, FUZZ_SECONDS of fuzzing. Only the fuzzer's
# own targets are built in this folder.
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 20

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTALVENOR_SANITIZE=ON -DTALVENOR_FUZZ=ON -DTALVENOR_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	@cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target fuzzers
	cd $(FUZZ_BUILD_DIR) && $(SANITIZER_ENV) ctest -L fuzz --output-on-failure

bench: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ./bench/talvenor_bench
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ./bench/talvenor_bench_document
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ./bench/talvenor_bench_view
	cd $(BUILD_DIR) && ./bench/talvenor_bench_batch

# The file choice, profile and question screens rendered offscreen to build/screenshots/.
screenshots: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ./tools/talvenor_screenshots screenshots

# The sources in the style of .clang-format: format rewrites them, format-check only lists
# what differs and fails if anything does.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')

format: deps
	clang-format -i $(FORMAT_FILES)

format-check: deps
	clang-format --dry-run --Werror $(FORMAT_FILES)

clean:
	rm -rf $(BUILD_DIR)
