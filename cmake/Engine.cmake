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

set(QV_ENGINE_DIR ${PROJECT_SOURCE_DIR}/engine)
file(READ ${QV_ENGINE_DIR}/debian-version QV_ENGINE_DEBIAN_VERSION)
string(STRIP "${QV_ENGINE_DEBIAN_VERSION}" QV_ENGINE_DEBIAN_VERSION)

include(CacheFolder)
qv_cache_folder(QV_ENGINE_CACHE engine QV_ENGINE_CACHE_DIR)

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

function(qv_engine_step description)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Engine: ${description} failed (${result})")
    endif()
endfunction()

# qv_engine_key(<variant> <flags> <series file> <with added sources: ON|OFF> <result variable>)
# Sets <result variable> to the cache key of an engine built from those inputs, with this build's
# compilers; a change of any input (the patches the series lists included) gives a new key.
function(qv_engine_key variant flags series_file added out_var)
    # Every input of the engine build, in a fixed order.
    set(engine_inputs ${QV_ENGINE_DIR}/CMakeLists.txt ${QV_ENGINE_DIR}/prepare-tree
        ${QV_ENGINE_DIR}/debian-version ${series_file})
    file(STRINGS ${series_file} series_lines)
    foreach(line ${series_lines})
        string(STRIP "${line}" line)
        if(line AND NOT line MATCHES "^#")
            list(APPEND engine_inputs ${QV_ENGINE_DIR}/patches/${line})
        endif()
    endforeach()
    if(added)
        file(GLOB_RECURSE engine_added_sources ${QV_ENGINE_DIR}/src/*)
        list(SORT engine_added_sources)
        list(APPEND engine_inputs ${engine_added_sources})
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${engine_inputs})

    set(key_text "${QV_ENGINE_DEBIAN_VERSION}|${variant}|${flags}|${added}")
    string(APPEND key_text "|${CMAKE_C_COMPILER}|${CMAKE_C_COMPILER_VERSION}|${CMAKE_CXX_COMPILER}|${CMAKE_CXX_COMPILER_VERSION}")
    foreach(input ${engine_inputs})
        file(SHA256 ${input} input_hash)
        file(RELATIVE_PATH input_name ${QV_ENGINE_DIR} ${input})
        string(APPEND key_text "|${input_name}=${input_hash}")
    endforeach()
    string(SHA256 key "${key_text}")
    string(SUBSTRING ${key} 0 16 key)
    set(${out_var} ${key} PARENT_SCOPE)
endfunction()

# qv_engine_place(<work folder> <made folder> <cache entry> <path that a complete entry holds>)
# Renames the made folder into the cache and removes the work folder. The rename is the commit point;
# a concurrent build that got there first wins.
function(qv_engine_place work made entry marker)
    get_filename_component(entry_parent ${entry} DIRECTORY)
    file(MAKE_DIRECTORY ${entry_parent})
    file(RENAME ${made} ${entry} RESULT rename_result)
    file(REMOVE_RECURSE ${work})
    if(NOT EXISTS ${entry}/${marker})
        message(FATAL_ERROR "Engine: could not place ${entry} (${rename_result})")
    endif()
endfunction()

# qv_engine_variant(<variant> <flags> <series file> <with added sources: ON|OFF> <result variable>)
# Builds (or finds cached) the engine with the patches that <series file> lists; sets <result
# variable> to the folder it is installed in.
function(qv_engine_variant variant flags series_file added out_var)
    qv_engine_key(${variant} "${flags}" ${series_file} ${added} key)
    set(install ${QV_ENGINE_CACHE_DIR}/builds/${variant}-${key})
    if(EXISTS ${install}/lib/libIrrlicht.a)
        message(STATUS "Engine: cached ${variant} build ${key}")
    else()
        message(STATUS "Engine: building the ${variant} engine ${key} (once per change of the patches, flags or compiler)")
        string(RANDOM LENGTH 8 nonce)
        set(work ${QV_ENGINE_CACHE_DIR}/tmp/${variant}-${key}-${nonce})
        file(REMOVE_RECURSE ${work})
        qv_engine_step("laying out the patched tree"
            ${QV_ENGINE_DIR}/prepare-tree --cache ${QV_ENGINE_CACHE_DIR} --out ${work}/tree --series ${series_file})
        # A change of one patch recompiles only what it touches: the engine compiles through the cache too.
        set(launcher_options "")
        set(build_environment "")
        if(COMMAND qv_ccache_environment)
            set(launcher_options -DCMAKE_C_COMPILER_LAUNCHER=${QV_CCACHE_PROGRAM}
                -DCMAKE_CXX_COMPILER_LAUNCHER=${QV_CCACHE_PROGRAM})
            qv_ccache_environment(${work} ccache_environment)
            set(build_environment ${CMAKE_COMMAND} -E env ${ccache_environment})
        endif()
        qv_engine_step("configuring the engine build"
            ${CMAKE_COMMAND} -S ${QV_ENGINE_DIR} -B ${work}/build -G ${CMAKE_GENERATOR} ${launcher_options}
            -DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}
            -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
            -DCMAKE_BUILD_TYPE=None -DQV_ENGINE_TREE=${work}/tree -DQV_ENGINE_FLAGS=${flags}
            -DQV_ENGINE_ADDED_SOURCES=${added} -DCMAKE_INSTALL_PREFIX=${work}/out)
        qv_engine_step("building the engine" ${build_environment} ${CMAKE_COMMAND} --build ${work}/build)
        qv_engine_step("installing the engine" ${CMAKE_COMMAND} --install ${work}/build)
        qv_engine_place(${work} ${work}/out ${install} lib/libIrrlicht.a)
    endif()
    file(TOUCH ${install}/last-used)
    set(${out_var} ${install} PARENT_SCOPE)
endfunction()

# qv_engine_tree(<result variable>)
# Lays out (or finds cached) the patched engine tree; sets <result variable> to its folder.
function(qv_engine_tree out_var)
    qv_engine_key(tree "" ${QV_ENGINE_DIR}/patches/series OFF key)
    set(tree ${QV_ENGINE_CACHE_DIR}/trees/${key})
    if(NOT EXISTS ${tree}/source/Irrlicht)
        message(STATUS "Engine: laying out the patched tree ${key}")
        string(RANDOM LENGTH 8 nonce)
        set(work ${QV_ENGINE_CACHE_DIR}/tmp/tree-${key}-${nonce})
        file(REMOVE_RECURSE ${work})
        qv_engine_step("laying out the patched tree"
            ${QV_ENGINE_DIR}/prepare-tree --cache ${QV_ENGINE_CACHE_DIR} --out ${work}/tree)
        qv_engine_place(${work} ${work}/tree ${tree} source/Irrlicht)
    endif()
    file(TOUCH ${tree}/last-used)
    set(${out_var} ${tree} PARENT_SCOPE)
endfunction()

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

# Entries unused for a fortnight (other patch states, old compilers) and abandoned work folders go.
string(TIMESTAMP now "%s" UTC)
file(GLOB engine_cache_entries ${QV_ENGINE_CACHE_DIR}/builds/* ${QV_ENGINE_CACHE_DIR}/trees/*
    ${QV_ENGINE_CACHE_DIR}/tmp/*)
foreach(entry ${engine_cache_entries})
    if(EXISTS ${entry}/last-used)
        file(TIMESTAMP ${entry}/last-used used "%s" UTC)
    else()
        file(TIMESTAMP ${entry} used "%s" UTC)
    endif()
    math(EXPR age "${now} - ${used}")
    if(age GREATER 1209600)
        file(REMOVE_RECURSE ${entry})
    endif()
endforeach()

if(QV_FUZZ)
    # The DDS loader and what it loads into: images, the memory file it reads, the engine's logger.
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

qv_engine_import(qv::engine ${QV_ENGINE_INSTALL})
if(QV_ENGINE_UNPATCHED_INSTALL)
    qv_engine_import(qv::engine_unpatched ${QV_ENGINE_UNPATCHED_INSTALL})
endif()
