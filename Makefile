# Entry points for people and CI. `make demo` and `make test` set up what is missing.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOCXFILTER_WERROR=ON
# Leaks fail the run; a huge allocation raises std::bad_alloc (code 3) instead of aborting.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Where `make install` puts the library, its header, the pkg-config and CMake package files,
# the driver and its manual page (DESTDIR=D stages them under D, as packagers do).
PREFIX ?= /usr/local

.PHONY: deps build build-asan tsan demo test test-release test-asan test-suites test-instrumented test-fast fuzz-smoke install clean

# New build folders use Ninja (it compiles a folder's sources while the libraries below it
# are still being archived); a folder configured before keeps the generator it has.
GENERATOR = $(if $(wildcard $(1)/CMakeCache.txt),,-G Ninja)

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) $(call GENERATOR,$(BUILD)) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Unoptimised, with line tables only (-g1): sanitizer reports keep their files and lines,
# and the build takes about a quarter less than with full debug information.
ASAN_CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
	-DDOCXFILTER_WERROR=ON -DDOCXFILTER_SANITIZE=ON
build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) $(call GENERATOR,$(ASAN_BUILD)) $(ASAN_CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# The library and the concurrency test (many threads converting at once) under
# ThreadSanitizer; any report fails the run. No suppressions: none has been needed.
# TSAN_THREADS=N and TSAN_ROUNDS=N set the load (default: every core, 3 rounds).
TSAN_THREADS ?=
TSAN_ROUNDS ?=
TSAN_ENV = TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	DOCXFILTER_TEST_THREADS=$(TSAN_THREADS) DOCXFILTER_TEST_ROUNDS=$(TSAN_ROUNDS)
tsan: deps
	@cmake -S . -B $(TSAN_BUILD) $(call GENERATOR,$(TSAN_BUILD)) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOCXFILTER_WERROR=ON -DDOCXFILTER_TSAN=ON >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target api_concurrency_tests
	@$(TSAN_ENV) $(TSAN_BUILD)/bin/api_concurrency_tests

demo: build
	@scripts/demo $(BUILD)

# The whole suite: the release build and its tests, the same tests (fuzz seed and crasher
# replays included) under ASan and UBSan, and the concurrency test under ThreadSanitizer
# with 8 threads. The ctest runs spend much of their time waiting on the external readers,
# so each goes beside a build: the release tests beside the ASan build, then the ASan tests
# beside the ThreadSanitizer build and run. Each lane's output is printed when it ends.
# Real fuzzing is `make fuzz-smoke`, kept out of this run for its time.
test: build
	@$(MAKE) --no-print-directory -j 2 --output-sync=target test-release build-asan
	@$(MAKE) --no-print-directory -j 2 --output-sync=target test-asan test-instrumented

test-release:
	@cd $(BUILD) && ctest --output-on-failure --timeout 300 -j $(JOBS)

test-asan:
	@cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure --timeout 300 -j $(JOBS)

test-suites:
	@$(MAKE) --no-print-directory test-release test-asan

test-instrumented:
	@$(MAKE) --no-print-directory tsan TSAN_THREADS=8

test-fast: build
	@cd $(BUILD) && ctest --output-on-failure --timeout 300 -j $(JOBS)

# Real fuzzing for a while with clang and libFuzzer (20 s per target; FUZZ_SECONDS=N).
fuzz-smoke: deps
	@scripts/fuzz-smoke

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) build-fuzz
