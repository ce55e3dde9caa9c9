# Tolvane: `make run` builds and starts the program in this directory; `make test` builds
# and runs every test. Both install what is missing first (Debian packages, through sudo
# when not root).
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all setup configure build run test package bench fuzz screenshots clean

all: build

setup:
	@./scripts/setup

$(BUILD)/build.ninja: | setup
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: setup $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD)

run: build
	./$(BUILD)/app/tolvane

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $$(nproc)
	./scripts/test-sanitized

# The Debian package, tolvane_VERSION_ARCH.deb in the build folder.
package: build
	cd $(BUILD) && cpack -G DEB

# Speed and memory against wc -l and cp, at 1,000 to 1,000,000 records.
bench: setup
	./scripts/bench

# Every fuzz target for FUZZ_SECONDS each (60 by default).
fuzz: setup
	./scripts/fuzz

# The pictures in docs/screenshots, taken of the built program under Xvfb.
screenshots: build
	./scripts/screenshots ./$(BUILD)/app/tolvane

clean:
	rm -rf $(BUILD) build-*
