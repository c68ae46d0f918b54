# The browser's platform (src/platform/web/) and the program's entry for it, on the core's layer
# libraries. Included by CMakeLists.txt when built with cmake/web-toolchain.cmake; tools/build-web
# puts the module beside the page in build-web/.
#
# The browser's platform is a layer that may use console: it serves console's interfaces with
# xterm.js and the print dialog, and shares the terminal output and code page 437 with the POSIX
# terminal (src/platform/), which it reaches through the platform root.
file(GLOB web_sources CONFIGURE_DEPENDS src/platform/web/*.cpp)
file(MAKE_DIRECTORY ${LAYER_ROOTS}/platform)
file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/src/platform ${LAYER_ROOTS}/platform/platform SYMBOLIC)
add_library(vortanex_platform_web STATIC ${web_sources}
  src/platform/terminal_output.cpp src/platform/cp437.cpp)
target_include_directories(vortanex_platform_web PRIVATE ${LAYER_ROOTS}/platform ${LAYER_ROOTS}/console)
target_link_libraries(vortanex_platform_web PUBLIC vortanex_console)

add_executable(vortanex_web src/app/web_main.cpp)
set_target_properties(vortanex_web PROPERTIES OUTPUT_NAME vortanex)
target_include_directories(vortanex_web PRIVATE
  ${LAYER_ROOTS}/app ${LAYER_ROOTS}/console ${LAYER_ROOTS}/platform)
target_link_libraries(vortanex_web PRIVATE vortanex_app vortanex_platform_web)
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
target_include_directories(vortanex_font_glyphs PRIVATE ${LAYER_ROOTS}/platform)
target_link_libraries(vortanex_font_glyphs PRIVATE vortanex_platform_web)
target_link_options(vortanex_font_glyphs PRIVATE -sENVIRONMENT=node -sSINGLE_FILE)
