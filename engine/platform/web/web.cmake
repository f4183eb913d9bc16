# The browser build (Emscripten). Configure with
#   emcmake cmake -S . -B build-web -DFIZZ_WEB_PREFIX=<prefix printed by scripts/build_web_deps.sh>
# (tools/web.sh does it all). Only the game is built: tests, benchmarks and tools stay native.
set(FIZZ_WEB_PREFIX "" CACHE PATH "Libraries built by scripts/build_web_deps.sh")
if(NOT FIZZ_WEB_PREFIX OR NOT EXISTS "${FIZZ_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "FIZZ_WEB_PREFIX must name the prefix scripts/build_web_deps.sh printed")
endif()
list(PREPEND CMAKE_PREFIX_PATH "${FIZZ_WEB_PREFIX}")
list(PREPEND CMAKE_FIND_ROOT_PATH "${FIZZ_WEB_PREFIX}")
set(FIZZ_BENCH OFF CACHE BOOL "" FORCE)
set(FIZZ_FUZZ OFF CACHE BOOL "" FORCE)

find_package(SDL2 CONFIG REQUIRED)
# SDL2_image decodes PNG with its own stb_image here, yet its package file still asks for libpng.
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(box2d CONFIG REQUIRED)
# Static builds name their targets *-static; the code links the plain names.
foreach(lib SDL2_image SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
  endif()
endforeach()
# Header-only libraries, from the Debian -dev packages (linked under the prefix by the script).
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json CLI11::CLI11 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${FIZZ_WEB_PREFIX}/include/host")
add_library(Threads::Threads INTERFACE IMPORTED)
set(FIZZ_TWEENY_INCLUDE "${FIZZ_WEB_PREFIX}/include/host/tweeny")

# The resources are staged in packs (stage.py) that the page writes under /resources.
set(FIZZ_RESOURCES_DIR /resources)
# The code as small as it goes: size-optimised, link-time optimised (wasm-opt runs at -Oz too).
add_compile_options(-Oz -flto)
add_link_options(-Oz -flto)
# Failures are caught where the game expects them (JSON parsing): keep C++ exceptions.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Emscripten 3.1.6's libc++ offers coroutines only as <experimental/coroutine>.
add_compile_options(-Wno-deprecated-experimental-coroutine)

set(FIZZ_WEB_DIR ${CMAKE_CURRENT_LIST_DIR})

# fizz_web_page(target): links `target` for the browser and stages the page in build-web/site/.
function(fizz_web_page target)
  set(site ${CMAKE_BINARY_DIR}/site)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${site})
  file(GLOB_RECURSE resources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
  file(GLOB page CONFIGURE_DEPENDS ${FIZZ_WEB_DIR}/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${FIZZ_WEB_DIR}/fizzlebrook_pre.js ${FIZZ_WEB_DIR}/life.js ${FIZZ_WEB_DIR}/fizzlebrook_files.js ${resources} ${page})
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2
    -sENVIRONMENT=web -sEXIT_RUNTIME=0
    -sEXPORTED_RUNTIME_METHODS=FS,callMain -sFORCE_FILESYSTEM=1
    -lidbfs.js
    "SHELL:--pre-js ${FIZZ_WEB_DIR}/fizzlebrook_pre.js"
    "SHELL:--pre-js ${FIZZ_WEB_DIR}/life.js"
    "SHELL:--pre-js ${FIZZ_WEB_DIR}/fizzlebrook_files.js")
  find_program(FIZZ_STAGE_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${FIZZ_STAGE_PYTHON} ${FIZZ_WEB_DIR}/stage.py ${FIZZ_WEB_DIR} ${site}
            ${CMAKE_SOURCE_DIR}/resources ${CMAKE_BINARY_DIR}/art
    COMMENT "Staging the web page in ${site}")
endfunction()
