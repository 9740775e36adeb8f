# The two commands a user runs: `make run` and `make test`.
JOBS ?= $(shell nproc)
RUN_DIR  := build/run
TEST_DIR := build/test
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz
# Seconds each fuzz program runs.
FUZZ_SECONDS ?= 60

.PHONY: deps run build test test-all bench fuzz clean

deps:
	@tools/install-deps.sh

build: deps
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZYQ_BUILD_TESTS=OFF
	cmake --build $(RUN_DIR) -j $(JOBS)

# Arguments for the program: make run ARGS="-debug 1".
ARGS ?=
run: build
	@tools/run.sh $(RUN_DIR) $(ARGS)

# Tests run under AddressSanitizer and UndefinedBehaviorSanitizer; cases
# labelled "slow" stay out of the default run (see `make test-all`). They
# run against a private X server (Xvfb, found a free display number, no
# network), so the cases labelled "x11" test the X11 back end and a
# developer's own display is never touched.
XVFB := xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp"
# The tests' account is a folder of the test build: what the program and the
# tests keep for their user (preferences, style-file lists, display
# settings) never reaches the account of whoever runs them.
TEST_HOME := $(CURDIR)/$(TEST_DIR)/home
# Pictures that the X server cases take of what a person would see.
TEST_PICTURES := $(CURDIR)/$(TEST_DIR)/pictures
# AddressSanitizer keeps where each block was allocated and freed, to name
# it in a report: 8 calls of each stack instead of 30 still lead to the
# code at fault, and recording the stacks of every allocation is a tenth
# of what the program-driving cases cost. Every check stays.
TEST_ASAN := ASAN_OPTIONS=malloc_context_size=8

test:
	@tools/install-deps.sh test
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZYQ_SANITIZE=ON -DZYQ_BUILD_TESTS=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	mkdir -p $(TEST_HOME) $(TEST_PICTURES)
	HOME=$(TEST_HOME) ZYQ_TEST_PICTURES=$(TEST_PICTURES) $(TEST_ASAN) $(XVFB) ctest --test-dir $(TEST_DIR) -j $(JOBS) -LE slow --output-on-failure --timeout 300

test-all: test
	HOME=$(TEST_HOME) ZYQ_TEST_PICTURES=$(TEST_PICTURES) $(TEST_ASAN) $(XVFB) ctest --test-dir $(TEST_DIR) -j $(JOBS) -L slow --output-on-failure

bench: deps
	@tools/install-deps.sh bench
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZYQ_BUILD_TESTS=OFF -DZYQ_BUILD_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/bench/*_bench; do echo "== $$b"; $$b; done

# The libFuzzer programs (fuzz/), built with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer, each run for FUZZ_SECONDS from the seed
# corpus that fuzz_seeds writes; not part of `make test`.
fuzz: deps
	@tools/install-deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZYQ_BUILD_TESTS=OFF -DZYQ_BUILD_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_programs
	@tools/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf build
