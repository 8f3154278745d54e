# Front door of the build: `make`, `make test`, `make demo`, `make install`,
# `make package`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# A test that hangs fails after this many seconds instead of stalling the run.
TEST_TIMEOUT ?= 600
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build test test-sanitize demo clean install package fuzz fuzz-build

all: build

build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS)

# The readers and the hostile-input tests again, under AddressSanitizer and UBSan.
test-sanitize:
	$(MAKE) BUILD=build-sanitize CMAKE_FLAGS="-DDRAV_SANITIZE=ON -DDRAV_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug" build
	cd build-sanitize && ctest --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS) -L sanitize

# Every reader under libFuzzer (clang, ASan, UBSan), FUZZ_SECONDS each
# (FUZZ_TARGETS: some of them); inputs and findings under $(FUZZ_BUILD)/fuzz.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=

fuzz-build:
	cmake -S . -B $(FUZZ_BUILD) -DDRAV_FUZZ=ON -DDRAV_BENCH=OFF -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

fuzz: fuzz-build
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

demo: build
	sh samples/demo.sh $(BUILD)

# The programs and their man pages under $(DESTDIR)$(PREFIX)/bin and
# .../share/man/man1.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package of the same files, installed under /usr, in $(BUILD).
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) build-sanitize $(FUZZ_BUILD)
