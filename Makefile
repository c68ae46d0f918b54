# The two commands a user needs: `make run` and `make test`. `make build` leaves build/vortanex.
BUILD_DIR := build

.PHONY: build run test deps clean

deps:
	@bash tools/ensure-deps

build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD_DIR)

run: build
	@./$(BUILD_DIR)/vortanex

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j 2

clean:
	rm -rf $(BUILD_DIR)
