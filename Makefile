# The two commands a user needs: `make run` and `make test`. `make build` leaves build/vortanex.
# Each command first checks for the Debian packages it needs (tools/ensure-deps).
#   make install [PREFIX=/usr/local] [DESTDIR=]   installs the program, its manual and its docs
#   make deb                                      builds the Debian package in build-deb/deb/
#   make bench                                    builds and runs the benchmarks
#   make windows                                  cross-builds build-windows/vortanex.exe
#   make web, make web-test                       the browser version in build-web/, its test
# CMAKE_OPTIONS adds options to the configure step (CI: -DVORTANEX_WERROR=ON).
BUILD_DIR := build
DEB_BUILD_DIR := build-deb
WINDOWS_BUILD_DIR := build-windows
PREFIX ?= /usr/local
CMAKE_OPTIONS ?=
configure = cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_OPTIONS)
# A configure says nothing unless CMake warns (its warnings and errors stay on the screen).
quietly = --log-level=WARNING | { grep -vE '^-- (Configuring done|Generating done|Build files have been written)' || true; }
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c

.PHONY: build run test bench install deb windows deps clean web web-test

deps:
	@bash tools/ensure-deps build

build: deps
	@$(configure) $(quietly)
	@cmake --build $(BUILD_DIR) --target vortanex

run: build
	@./$(BUILD_DIR)/vortanex

test:
	@bash tools/ensure-deps test
	@$(configure) -DVORTANEX_TESTS=ON -DVORTANEX_BENCHMARKS=ON $(quietly)
	@cmake --build $(BUILD_DIR)
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j 2

bench:
	@bash tools/ensure-deps bench
	@$(configure) -DVORTANEX_BENCHMARKS=ON $(quietly)
	@cmake --build $(BUILD_DIR) --target vortanex_bench
	@./$(BUILD_DIR)/vortanex_bench

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

deb:
	@bash tools/ensure-deps deb
	@bash tools/build-deb $(DEB_BUILD_DIR)

# The Windows console program, one static .exe, with Debian's mingw-w64.
windows:
	@bash tools/ensure-deps windows
	@cmake -S . -B $(WINDOWS_BUILD_DIR) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-toolchain.cmake \
	  -DCMAKE_BUILD_TYPE=Release $(CMAKE_OPTIONS) $(quietly)
	@cmake --build $(WINDOWS_BUILD_DIR) --target vortanex
	@echo "$(WINDOWS_BUILD_DIR)/vortanex.exe"

# The browser version: build-web/ is a folder to serve with any static web server.
web:
	@bash tools/build-web

# The browser version in headless Chromium, typed at like a user would.
web-test: web
	@bash tools/ensure-deps browser-test
	@node --test tests/web/browser.test.mjs

clean:
	rm -rf $(BUILD_DIR) $(WINDOWS_BUILD_DIR) build-wasm build-web build-deb build-fuzz build-sanitize build-soft-extended build-aarch64 \
	  build-generic-posix build-windows-test
