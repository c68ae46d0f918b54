# The two commands a user needs: `make run` and `make test`. `make build` leaves build/vortanex.
BUILD_DIR := build

.PHONY: build run test deps clean web web-test

deps:
	@bash tools/ensure-deps

build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD_DIR)

run: build
	@./$(BUILD_DIR)/vortanex

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j 2

# The browser version: build-web/ is a folder to serve with any static web server.
web: deps
	@bash tools/build-web

# The browser version in headless Chromium, typed at like a user would.
web-test: web
	@bash tools/ensure-deps --browser
	@node --test tests/web/browser.test.mjs

clean:
	rm -rf $(BUILD_DIR) build-wasm build-web
