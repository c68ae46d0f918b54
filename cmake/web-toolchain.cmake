# The WebAssembly build (make web): Debian's emscripten, with its own frozen sysroot and cache
# (EM_CACHE must stay unset). WebAssembly's long double is not the x87 type, so the software
# extended type gives the figures every other build gives.
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE EMSCRIPTEN_ROOT_PATH
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
include(${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake)

set(VORTANEX_SOFT_EXTENDED ON CACHE BOOL "WebAssembly has no x87 long double")
# The run ends by an exception (RunEnded): every layer is built to unwind.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
# The page loads the module before its first screen: built for size, code and the link alike (at
# the link emscripten runs Binaryen's wasm-opt on the module and minifies its loader).
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG" CACHE STRING "")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "-Oz" CACHE STRING "")
