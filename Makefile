# Front door of the build: `make`, `make test`, `make demo`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build test test-sanitize demo clean

all: build

build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The readers and the hostile-input tests again, under AddressSanitizer and UBSan.
test-sanitize:
	$(MAKE) BUILD=build-sanitize CMAKE_FLAGS="-DDRAV_SANITIZE=ON -DDRAV_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug" build
	cd build-sanitize && ctest --output-on-failure -j $(JOBS) -L sanitize

demo: build
	sh samples/demo.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-sanitize
