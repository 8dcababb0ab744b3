# The engine's build cache: the key of a patch state, compilers and flags, the build of one variant
# into the cache (or finding it there), the patched tree alone, and pruning. Engine.cmake uses it for the
# Linux builds; the cross-built Windows test program (tests/d3d9) for its engine.

get_filename_component(QV_ENGINE_DIR ${CMAKE_CURRENT_LIST_DIR}/../engine ABSOLUTE)
file(READ ${QV_ENGINE_DIR}/debian-version QV_ENGINE_DEBIAN_VERSION)
string(STRIP "${QV_ENGINE_DEBIAN_VERSION}" QV_ENGINE_DEBIAN_VERSION)

include(CacheFolder)
qv_cache_folder(QV_ENGINE_CACHE engine QV_ENGINE_CACHE_DIR)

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
    if(CMAKE_TOOLCHAIN_FILE)
        # A cross build: its toolchain file names the target system and the compilers' settings.
        file(SHA256 ${CMAKE_TOOLCHAIN_FILE} toolchain_hash)
        string(APPEND key_text "|toolchain=${toolchain_hash}")
    endif()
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
        set(toolchain_options "")
        if(CMAKE_TOOLCHAIN_FILE)
            set(toolchain_options -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE})
        endif()
        qv_engine_step("configuring the engine build"
            ${CMAKE_COMMAND} -S ${QV_ENGINE_DIR} -B ${work}/build -G ${CMAKE_GENERATOR} ${launcher_options} ${toolchain_options}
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

# qv_engine_prune_cache(): entries unused for a fortnight (other patch states, old compilers) and
# abandoned work folders go.
function(qv_engine_prune_cache)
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
endfunction()
