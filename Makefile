# Every target installs what is missing, configures and builds before it acts.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# WERROR=ON turns every compiler warning into an error (.ci/run sets it); the tree builds
# without warnings with gcc and with clang.
WERROR ?= OFF
WERROR_FLAG = -DTALVENOR_WERROR=$(WERROR)

.PHONY: deps configure build run test test-asan test-zlib fuzz bench bench-quick screenshots format format-check install package lintian windows test-windows clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) $(WERROR_FLAG) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	cd $(BUILD_DIR)/bin && ./talvenor

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer. Leak
# checking stays on: the suite runs leak-free on the offscreen platform, so a leak is ours.
# Any report of undefined behaviour ends the test that caused it. Benchmarks and tools, which
# this suite does not run, are left out of this build.
ASAN_BUILD_DIR ?= build-asan
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test-asan:
	@$(SANITIZER_ENV) $(MAKE) --no-print-directory test BUILD_DIR=$(ASAN_BUILD_DIR) \
		CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVENOR_SANITIZE=ON -DTALVENOR_BENCHMARKS=OFF -DTALVENOR_TOOLS=OFF"

# The tests of the PNG rows and the report image again with ISA-L switched off, so the zlib
# path that builds without it is tested too (in build-zlib/). Only those tests and what they
# link are built (the target png-tests, label png).
ZLIB_BUILD_DIR ?= build-zlib

test-zlib: deps
	@cmake -S . -B $(ZLIB_BUILD_DIR) $(CMAKE_FLAGS) $(WERROR_FLAG) -DTALVENOR_USE_ISAL=OFF \
		-DTALVENOR_BENCHMARKS=OFF -DTALVENOR_TOOLS=OFF >/dev/null
	@cmake --build $(ZLIB_BUILD_DIR) -j $(JOBS) --target png-tests
	cd $(ZLIB_BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest -L png --output-on-failure -j $(JOBS)

# A short fuzzing run over the assessment file check and reads: the store built by clang with
# libFuzzer and the sanitizers, seeds made by code, FUZZ_SECONDS of fuzzing. Only the fuzzer's
# own targets are built in this folder.
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 20

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTALVENOR_SANITIZE=ON -DTALVENOR_FUZZ=ON -DTALVENOR_FUZZ_SECONDS=$(FUZZ_SECONDS) \
		-DTALVENOR_BENCHMARKS=OFF -DTALVENOR_TOOLS=OFF $(WERROR_FLAG) >/dev/null
	@cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target fuzzers
	cd $(FUZZ_BUILD_DIR) && $(SANITIZER_ENV) ctest -L fuzz --output-on-failure

# The benchmarks print figures and judge no time; each fails when one of its runs fails. Only
# they and the program are built. bench-quick runs every one of them once on a small load
# (TALVENOR_BENCH_QUICK=1), as CI does, so that a benchmark that no longer starts is seen.
BENCHMARKS = talvenor_bench talvenor_bench_document talvenor_bench_view talvenor_bench_longtext \
	talvenor_bench_batch talvenor_bench_caseload talvenor_bench_window

# Every benchmark runs even when one before it failed; the failed ones are named at the end.
RUN_BENCHMARKS = cd $(BUILD_DIR) && failed=""; for benchmark in $(BENCHMARKS); do \
		QT_QPA_PLATFORM=offscreen ./bench/$$benchmark || failed="$$failed $$benchmark"; done; \
	if [ -n "$$failed" ]; then echo "Benchmarks that failed:$$failed" >&2; exit 1; fi

bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@$(RUN_BENCHMARKS)

bench-quick: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@export TALVENOR_BENCH_QUICK=1; $(RUN_BENCHMARKS)

# The file choice, profile and question screens rendered offscreen to build/screenshots/, the
# question screen also enlarged and at 200 % on a 1280 x 800 screen, and Qt's file dialog in
# Russian.
screenshots: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ./tools/talvenor_screenshots screenshots

# The sources in the style of .clang-format: format rewrites them, format-check only lists
# what differs and fails if anything does.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')

format: deps
	clang-format -i $(FORMAT_FILES)

format-check: deps
	clang-format --dry-run --Werror $(FORMAT_FILES)

# Installs under PREFIX, the program stripped of its debugging data as the package has it;
# DESTDIR stages the files elsewhere (make install DESTDIR=/tmp/stage).
PREFIX ?= /usr/local

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip

# The Debian package, in build/packages/ (only this version's: an older one is removed).
package: build
	rm -f $(BUILD_DIR)/packages/*.deb
	cd $(BUILD_DIR) && cpack -G DEB

# The package as Debian's own checker sees it: any error or warning fails.
lintian: package
	lintian --fail-on error,warning $(BUILD_DIR)/packages/*.deb

# Windows: talvenor.exe cross-built with mingw-w64 in build-windows/, against Qt for Windows
# built from Debian's own Qt source once per machine (scripts/build-windows-qt.sh, about half an hour
# on two cores, cached in ~/.cache/talvenor). The generators run from the native build. Lays
# out build-windows/Talvenor-<version>-win64/, its zip and its installer. Of the native build,
# only the generators the cross build runs are built (the target build-tools).
WINDOWS_BUILD_DIR ?= build-windows

windows: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target build-tools
	@scripts/install-deps.sh windows
	@qt="$$(scripts/build-windows-qt.sh)" && \
	cmake -S . -B $(WINDOWS_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/windows-toolchain.cmake \
		-DTALVENOR_WINDOWS_QT="$$qt" -DTALVENOR_HOST_BUILD_DIR=$(CURDIR)/$(BUILD_DIR) >/dev/null
	@cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS)
	@cmake --build $(WINDOWS_BUILD_DIR) --target windows-package

# The Windows build under Wine against the Linux build, on the same assessment files; the
# window under Xvfb (a screenshot in build-windows/).
test-windows: build windows
	tests/windows/run-windows-tests.sh $(CURDIR)/$(BUILD_DIR) \
		$(CURDIR)/$(WINDOWS_BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
