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
# Asyncify lets every wait return to the browser's event loop and resume where it was. The page's
# script opens the loader (vortanex.js), so that the program starts the moment it arrives; the
# page fetches and compiles the module itself, from its first moment (Module.instantiateWasm).
# The module needs no file system, and the small allocator does.
set(web_page_script ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/web/page/vortanex-page.js)
set_target_properties(vortanex_web PROPERTIES LINK_DEPENDS ${web_page_script})
target_link_options(vortanex_web PRIVATE --pre-js ${web_page_script}
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sALLOW_MEMORY_GROWTH=1
  -sFILESYSTEM=0 -sMALLOC=emmalloc -sDYNAMIC_EXECUTION=0
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_vortanex_web_key,_vortanex_web_text
  -sEXPORTED_RUNTIME_METHODS=stringToUTF8,lengthBytesUTF8)

# The glyphs the screen can show, listed by the program's own code page table (run with node by
# tools/build-web, which cuts the screen font down to them).
add_executable(vortanex_font_glyphs tools/web-font-glyphs.cpp)
target_link_libraries(vortanex_font_glyphs PRIVATE vortanex_platform_shared vortanex_warnings)
target_link_options(vortanex_font_glyphs PRIVATE -sENVIRONMENT=node -sSINGLE_FILE)
