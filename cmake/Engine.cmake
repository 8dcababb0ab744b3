# The engine: Debian's source package of a pinned version, Debian's patches, then ours
# (engine/patches/series), built into a static library by engine/CMakeLists.txt.
#
# The built engine is cached outside the build tree, so that a fresh clone (as in CI) does not
# build it again. The key covers everything the result depends on: the Debian version, our patch
# series and added engine sources, the engine's build files, the compilers and the flags. Each
# result is written to a temporary folder and renamed into place, so a cache entry is complete
# or absent.
#
# Cache folder: $QV_ENGINE_CACHE, else $XDG_CACHE_HOME/quorvane/engine, else ~/.cache/quorvane/engine.
# Result: the imported target qv::engine (headers as system headers); with the benchmarks, also
# qv::engine_unpatched, the engine with only the patches of engine/patches/baseline. The fuzz build
# (QV_FUZZ) builds no engine: it lays out the patched tree (cached the same way) and compiles the
# few sources of the DDS loader into qv_engine_images.

include(EngineCache)

if(QV_SANITIZE)
    set(QV_ENGINE_VARIANT sanitize)
    # Upstream code is not free of undefined behaviour: its reports are printed and the run goes
    # on, while ours (built with -fno-sanitize-recover) stop the test.
    set(QV_ENGINE_FLAGS "-O1 -g1 -fsanitize=address,undefined -fno-omit-frame-pointer")
elseif(QV_TSAN)
    # The engine's own threads (the sort workers, the texture registry's sweep, the OpenGL unload
    # queue) and its locks are seen by ThreadSanitizer only when it is built with it.
    set(QV_ENGINE_VARIANT tsan)
    set(QV_ENGINE_FLAGS "-O1 -g1 -fsanitize=thread -fno-omit-frame-pointer")
else()
    set(QV_ENGINE_VARIANT release)
    set(QV_ENGINE_FLAGS "-O2 -g1")
endif()

if(QV_FUZZ)
    # The fuzz build compiles only the engine sources its fuzzers reach, straight from the tree.
    qv_engine_tree(QV_ENGINE_TREE_DIR)
else()
    qv_engine_variant(${QV_ENGINE_VARIANT} "${QV_ENGINE_FLAGS}" ${QV_ENGINE_DIR}/patches/series ON QV_ENGINE_INSTALL)
    if(QV_BUILD_BENCH AND QV_ENGINE_VARIANT STREQUAL "release")
        # The benchmarks compare the engine with the engine as upstream has it, in the same compile
        # configuration: only the patches that patches/baseline lists, none of our engine sources.
        qv_engine_variant(unpatched "${QV_ENGINE_FLAGS}" ${QV_ENGINE_DIR}/patches/baseline OFF QV_ENGINE_UNPATCHED_INSTALL)
    endif()
endif()

qv_engine_prune_cache()

# qv_engine_stable_path(<name> <cache folder> <result variable> <subfolder>...)
# Sets <result variable> to a copy in the build folder of the cache folder's subfolders. Compile lines
# name the engine through it, so a new patch state that leaves the headers as they were (a change to the
# Direct3D 9 driver, say) changes no compile line and the compiler cache serves every object of the
# project again. A file is written only when its content changed, and then with a new time: going back to
# an engine state cached earlier (its files older than the build's objects) still recompiles and relinks
# everything that uses what changed.
function(qv_engine_stable_path name source out_var)
    set(copy ${CMAKE_BINARY_DIR}/engine/${name})
    if(IS_SYMLINK ${copy})
        file(REMOVE ${copy})  # a build folder configured before the copies held a link here
    endif()
    set(wanted "")
    foreach(subfolder IN LISTS ARGN)
        file(GLOB_RECURSE files RELATIVE ${source} ${source}/${subfolder}/*)
        list(APPEND wanted ${files})
    endforeach()
    foreach(file IN LISTS wanted)
        get_filename_component(folder ${copy}/${file} DIRECTORY)
        file(MAKE_DIRECTORY ${folder})
        file(COPY_FILE ${source}/${file} ${copy}/${file} ONLY_IF_DIFFERENT)
    endforeach()
    # A file the new state no longer has must not be found through the copy.
    file(GLOB_RECURSE present RELATIVE ${copy} ${copy}/*)
    list(REMOVE_ITEM present ${wanted})
    foreach(file IN LISTS present)
        file(REMOVE ${copy}/${file})
    endforeach()
    set(${out_var} ${copy} PARENT_SCOPE)
endfunction()

if(QV_FUZZ)
    # The DDS loader and what it loads into: images, the memory file it reads, the engine's logger.
    qv_engine_stable_path(tree ${QV_ENGINE_TREE_DIR} QV_ENGINE_TREE_DIR include source/Irrlicht)
    set(tree_sources ${QV_ENGINE_TREE_DIR}/source/Irrlicht)
    add_library(qv_engine_images STATIC
        ${QV_ENGINE_DIR}/src/ImageLoaderDDS.cpp ${QV_ENGINE_DIR}/src/DxtData.cpp
        ${tree_sources}/CImage.cpp ${tree_sources}/CColorConverter.cpp ${tree_sources}/CMemoryFile.cpp
        ${tree_sources}/os.cpp)
    target_include_directories(qv_engine_images SYSTEM PUBLIC
        ${QV_ENGINE_TREE_DIR}/include ${tree_sources} ${QV_ENGINE_DIR}/src)
    # As the engine's own build compiles them (gnu++20, its warnings off; clang makes 'register' an error).
    set_target_properties(qv_engine_images PROPERTIES CXX_EXTENSIONS ON)
    target_compile_options(qv_engine_images PRIVATE -w -Wno-register)
    target_compile_definitions(qv_engine_images PRIVATE IRRLICHT_EXPORTS=1 NDEBUG)
    # The engine's own sources are not written to share a compile with each other.
    set_target_properties(qv_engine_images PROPERTIES UNITY_BUILD OFF)
    return()
endif()

find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
find_package(X11 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(BZip2 REQUIRED)
find_package(Threads REQUIRED)

# qv_engine_import(<target> <install folder>)
function(qv_engine_import target install)
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES
        IMPORTED_LOCATION ${install}/lib/libIrrlicht.a
        INTERFACE_INCLUDE_DIRECTORIES ${install}/include)
    target_link_libraries(${target} INTERFACE
        OpenGL::GL OpenGL::GLX X11::X11 X11::Xxf86vm ZLIB::ZLIB PNG::PNG JPEG::JPEG BZip2::BZip2 Threads::Threads)
endfunction()

qv_engine_stable_path(${QV_ENGINE_VARIANT} ${QV_ENGINE_INSTALL} QV_ENGINE_INSTALL include lib examples)
qv_engine_import(qv::engine ${QV_ENGINE_INSTALL})
if(QV_ENGINE_UNPATCHED_INSTALL)
    qv_engine_stable_path(unpatched ${QV_ENGINE_UNPATCHED_INSTALL} QV_ENGINE_UNPATCHED_INSTALL include lib examples)
    qv_engine_import(qv::engine_unpatched ${QV_ENGINE_UNPATCHED_INSTALL})
endif()
