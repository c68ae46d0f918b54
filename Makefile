# The two commands a user needs: `make run` and `make test`. `make build` leaves build/vortanex;
# `make windows` cross-builds the Windows console program, build-windows/vortanex.exe.
BUILD_DIR := build
WINDOWS_BUILD_DIR := build-windows

.PHONY: build run test deps clean windows

deps:
	@bash tools/ensure-deps

build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD_DIR)

run: build
	@./$(BUILD_DIR)/vortanex

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j 2

windows:
	@bash tools/ensure-deps --windows
	@cmake -S . -B $(WINDOWS_BUILD_DIR) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-toolchain.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DVORTANEX_UNIT_TESTS=OFF >/dev/null
	@cmake --build $(WINDOWS_BUILD_DIR) --target vortanex
	@echo "$(WINDOWS_BUILD_DIR)/vortanex.exe"

clean:
	rm -rf $(BUILD_DIR) $(WINDOWS_BUILD_DIR)
