# The browser's port (src/platform/web/) and the program's entry for it, on the core's layer
# libraries. Included by CMakeLists.txt when built with cmake/web-toolchain.cmake; tools/build-web
# puts the module beside the page in build-web/.
#
# The browser's port is a peer of the others: it serves console's interfaces with xterm.js and
# the print dialog, on the code every port shares (platform/shared/) and the terminal bytes it
# shares with the POSIX terminal (platform/vt/); nothing else of the platform is within its reach.
add_layer(platform_web platform/web SOURCES browser_console.cpp browser_printer.cpp
  PUBLIC console platform_vt platform_web_pure PRIVATE platform_shared)

add_executable(vortanex_web src/main/web_main.cpp)
set_target_properties(vortanex_web PROPERTIES OUTPUT_NAME vortanex)
target_link_libraries(vortanex_web PRIVATE vortanex_app vortanex_platform_web vortanex_warnings)
# Asyncify lets every wait return to the browser's event loop and resume where it was.
target_link_options(vortanex_web PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_vortanex_web_key,_vortanex_web_text
  -sEXPORTED_RUNTIME_METHODS=stringToUTF8,lengthBytesUTF8)
