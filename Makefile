# Quillock: set-up, build, run and test. See README.md.
BUILD_DIR ?= build
ASAN_DIR  ?= build-asan
JOBS      ?= $(shell nproc)
ARGS      ?=

CMAKE_CONFIGURE = cmake -S . -G Ninja -Wno-dev

.PHONY: all deps build build-asan run test format-check test-main test-asan bench package format clean

all: build

deps:
	@scripts/install-deps.sh

# The Release build (precompiled Qt headers, QUILLOCK_PCH, are not on yet: the
# GUI test program has not been built with them).
$(BUILD_DIR)/build.ninja:
	$(CMAKE_CONFIGURE) -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

# The sanitizers check at -O1 as well as at -O2, and line tables (-g1) are
# all their reports need; both make the build cheaper.
$(ASAN_DIR)/build.ninja:
	$(CMAKE_CONFIGURE) -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
	  -DQUILLOCK_CORE_ONLY=ON -DQUILLOCK_SANITIZE=ON -DQUILLOCK_BENCH=OFF

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

build-asan: deps $(ASAN_DIR)/build.ninja
	cmake --build $(ASAN_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/shell/quillock $(ARGS)

# The format of the sources, every test of the full build, then the core
# again under the sanitizers. The benchmarks are not built here (make bench).
test: format-check test-main test-asan

format-check: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) --target format-check

test-main: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD_DIR) --target benchmarks -j $(JOBS)
	@for b in $(BUILD_DIR)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

# A Debian package (.deb) of the programs in $(BUILD_DIR).
package: build
	cd $(BUILD_DIR) && cpack -G DEB

# clang-format over every C++ file of ours (the style is in .clang-format).
format:
	@git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format -i --style=file

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)
