# Every target installs what is missing, configures, builds and then runs.
BUILD      ?= build
RUN_BUILD  ?= build-run
PACKAGE_BUILD ?= build-package
PREFIX     ?= /usr/local
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
CONFIG      = -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Ninja for a build folder made afresh: it starts each target's compiles before the libraries it
# links are built, where make waits for them. A folder made before keeps its generator.
generator   = $(if $(wildcard $(1)/CMakeCache.txt),,-G Ninja)

.PHONY: all deps build run install test package package-check bench fuzz format format-check clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) $(call generator,$(BUILD)) $(CONFIG)
	cmake --build $(BUILD) -j $(JOBS)

# Only the two programs that `run` starts, optimised and without the tests, so that a fresh clone
# shows the builder as soon as it can.
run: deps
	cmake -S . -B $(RUN_BUILD) $(call generator,$(RUN_BUILD)) -DCMAKE_BUILD_TYPE=Release \
	  -DBUILD_TESTING=OFF
	cmake --build $(RUN_BUILD) -j $(JOBS) --target tarvix tarvix-statement
	@scripts/run-builder $(RUN_BUILD)

# The programs and their desktop files under $(PREFIX), from the same build as `run`.
install: deps
	cmake -S . -B $(RUN_BUILD) $(call generator,$(RUN_BUILD)) -DCMAKE_BUILD_TYPE=Release \
	  -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(RUN_BUILD) -j $(JOBS)
	cmake --install $(RUN_BUILD)

test: format-check build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 300
	cmake -S . -B $(ASAN_BUILD) $(call generator,$(ASAN_BUILD)) $(CONFIG) -DTARVIX_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) --timeout 600

# The Debian packages, into $(PACKAGE_BUILD)/; DEB_BUILD_OPTIONS=nocheck skips their tests.
package: deps
	scripts/build-package $(PACKAGE_BUILD)

# What CI proves of the packages: lintian and the validators clean, then installed, tried, the
# build's LibreOffice tests and its profile tests (as an ordinary user) run beside them, and
# removed again. Needs root, since it installs them on this machine.
package-check: build
	scripts/check-package $(PACKAGE_BUILD) $(BUILD)

bench: build
	@scripts/run-benchmarks $(BUILD)

fuzz: deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(call generator,$(FUZZ_BUILD)) $(CONFIG) -DTARVIX_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target statement_fuzzer call_reader_fuzzer
	scripts/run-fuzzer $(FUZZ_BUILD) $(FUZZ_SECONDS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Also fails on a tracked file that .gitignore ignores, such as a build product; a copy of the
# tree without git (as `make package` builds from) has nothing tracked to check.
format-check: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
	@if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then \
	  ignored=$$(git ls-files --cached --ignored --exclude-standard); \
	  if [ -n "$$ignored" ]; then \
	    echo "Tracked files that .gitignore ignores (git rm --cached them):" >&2; \
	    echo "$$ignored" >&2; exit 1; \
	  fi; \
	fi

clean:
	rm -rf $(BUILD) $(RUN_BUILD) $(PACKAGE_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
