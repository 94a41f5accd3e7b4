# The web edition's build settings, included by the top CMakeLists under
# emcmake: no window and no tests of its own (they run in the native build,
# tests/web), C++ exceptions on, the memory free to grow to 4 GiB.
set(CUPOLITH_BUILD_UI OFF CACHE BOOL "" FORCE)
set(CUPOLITH_BUILD_TESTS OFF CACHE BOOL "" FORCE)
# SIMD: node and every current browser run it; the deflater's SSE2 matching
# compiles to it.
# Exceptions: WebAssembly's own (node 17 and every current browser run
# them), not emscripten's JavaScript ones, which send every call that may
# unwind through a JavaScript trampoline. Link-time optimisation inlines
# across the rooms' libraries, as the writers' loops call into them.
add_compile_options(-fwasm-exceptions -msimd128 -msse2 -flto)
add_link_options(-fwasm-exceptions -flto -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB)

# TinyGLTF from Debian's header, compiled here: Debian's library is x86
# code. Its JSON is nlohmann's, from Debian too; the glTF writer loads no
# images, so stb is left out.
set(web_headers ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${web_headers})
foreach(header tiny_gltf.h nlohmann)
  if(NOT EXISTS ${web_headers}/${header})
    if(NOT EXISTS /usr/include/${header})
      message(FATAL_ERROR "/usr/include/${header} is missing: install libtinygltf-dev and nlohmann-json3-dev")
    endif()
    file(CREATE_LINK /usr/include/${header} ${web_headers}/${header} SYMBOLIC)
  endif()
endforeach()
add_library(cupolith_tinygltf STATIC ${CMAKE_CURRENT_LIST_DIR}/tinygltf.cpp)
target_include_directories(cupolith_tinygltf SYSTEM PUBLIC ${web_headers})
target_compile_definitions(cupolith_tinygltf PUBLIC TINYGLTF_NO_STB_IMAGE TINYGLTF_NO_STB_IMAGE_WRITE
                                                    TINYGLTF_NO_EXTERNAL_IMAGE)
add_library(TinyGLTF::TinyGLTF ALIAS cupolith_tinygltf)

# {fmt}'s headers for compat/ (Dragonbox).
set(FMT_INCLUDE_DIR ${web_headers})
if(NOT EXISTS ${web_headers}/fmt)
  file(CREATE_LINK /usr/include/fmt ${web_headers}/fmt SYMBOLIC)
endif()
