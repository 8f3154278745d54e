# Front door of the build: `make`, `make test`, `make demo`, `make install`,
# `make package`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# A test that hangs fails after this many seconds instead of stalling the run.
TEST_TIMEOUT ?= 600
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build test test-sanitize demo clean install package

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
	rm -rf $(BUILD) build-sanitize
