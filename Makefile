# Plain `make` builds the program (build/vortanex); `make run` starts it; `make check` (or
# `make test`) runs every test. The commands that build or test first check for the Debian
# packages they need and install what is missing where they can (tools/ensure-deps).
#   make install [PREFIX=/usr/local] [DESTDIR=]   installs the program, its manual and its docs,
#                                                 with what the machine has (it installs no package)
#   make uninstall [PREFIX=...] [DESTDIR=]        removes exactly what make install put in place
#   make deb                                      the Debian package, with dpkg-buildpackage, in build-deb/
#   make bench                                    builds and runs the benchmarks
#   make windows                                  cross-builds build-windows/vortanex.exe
#   make web, make web-test                       the browser version in build-web/, its test
#   make clean, make distclean                    remove the build folders; and all else made here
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
# One target at a time (Ninja builds in parallel): the packages are there before a configure.
.NOTPARALLEL:

.PHONY: all build program run test check bench install uninstall deb windows deps clean distclean web web-test

all: build

deps:
	@bash tools/ensure-deps build

build: deps program

# The program with what the machine has (make install's build: it installs no package).
program:
	@$(configure) $(quietly)
	@cmake --build $(BUILD_DIR) --target vortanex

run: build
	@./$(BUILD_DIR)/vortanex

check: test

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

install:
	@bash tools/ensure-deps --check build
	@$(MAKE) --no-print-directory program
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# What the last install put in place, as CMake listed it; then the folders only it made.
uninstall:
	@[ -f $(BUILD_DIR)/install_manifest.txt ] || { echo "make uninstall: nothing was installed from $(BUILD_DIR)" >&2; exit 1; }
	@while IFS= read -r file || [ -n "$$file" ]; do rm -fv "$(DESTDIR)$$file"; done <$(BUILD_DIR)/install_manifest.txt
	@for dir in "$(DESTDIR)$(PREFIX)/share/doc/vortanex/docs" "$(DESTDIR)$(PREFIX)/share/doc/vortanex"; do \
	  [ ! -d "$$dir" ] || rmdir --ignore-fail-on-non-empty "$$dir"; done
	@rm -f $(BUILD_DIR)/install_manifest.txt

# The binary package, its debug symbols, .changes and .buildinfo, by debhelper (debian/), moved
# from beside the source tree into $(DEB_BUILD_DIR)/. The maintainer comes from DEBFULLNAME and
# DEBEMAIL (or git's user.name and user.email): tools/deb-maintainer.
deb:
	@bash tools/ensure-deps deb
	@bash tools/deb-maintainer
	@dpkg-buildpackage -b -us -uc
	@mkdir -p $(DEB_BUILD_DIR)
	@version=$$(dpkg-parsechangelog -S Version); \
	  for file in ../vortanex_$${version}_*.deb ../vortanex-dbgsym_$${version}_*.deb \
	    ../vortanex_$${version}_*.changes ../vortanex_$${version}_*.buildinfo; do \
	    mv -f "$$file" $(DEB_BUILD_DIR)/; done; \
	  ls $(DEB_BUILD_DIR)/vortanex_$${version}_*.deb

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
	rm -rf $(BUILD_DIR) $(WINDOWS_BUILD_DIR) build-wasm build-web $(DEB_BUILD_DIR) build-fuzz build-sanitize build-soft-extended build-aarch64 \
	  build-generic-posix build-windows-test

# Everything a checkout did not come with: the build folders, the npm packages, and what the
# Debian build leaves in debian/.
distclean: clean
	rm -rf node_modules obj-* debian/.debhelper debian/vortanex debian/tmp debian/files \
	  debian/*.substvars debian/*.debhelper.log debian/debhelper-build-stamp debian/control debian/changelog
