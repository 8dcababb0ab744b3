# Compiler cache and linker: a clone on a machine that has built the project before reuses the
# objects of every earlier build (any clone, any build folder), and links with mold where it is
# installed. Set QV_NO_CCACHE in the environment to compile without the cache.
#
# Cache folder: $CCACHE_DIR, else $XDG_CACHE_HOME/quorvane/ccache, else ~/.cache/quorvane/ccache.
# Paths under the source folder are hashed relative to it, so clones at different paths share hits.

include(CacheFolder)

find_program(QV_CCACHE_PROGRAM ccache)
if(QV_CCACHE_PROGRAM AND NOT DEFINED ENV{QV_NO_CCACHE})
    qv_cache_folder(CCACHE_DIR ccache QV_CCACHE_DIR)
    # qv_ccache_environment(<base folder> <result variable>): the cache's settings for sources under
    # <base folder>, as NAME=value items for `cmake -E env`.
    function(qv_ccache_environment base out_var)
        set(${out_var} CCACHE_DIR=${QV_CCACHE_DIR} CCACHE_BASEDIR=${base} CCACHE_NOHASHDIR=true CCACHE_MAXSIZE=12G
            CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime PARENT_SCOPE)
    endfunction()
    qv_ccache_environment(${PROJECT_SOURCE_DIR} ccache_environment)
    set(QV_CCACHE_LAUNCHER ${CMAKE_COMMAND} -E env ${ccache_environment} ${QV_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${QV_CCACHE_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${QV_CCACHE_LAUNCHER})
    message(STATUS "Compiler cache: ${QV_CCACHE_DIR}")
endif()

find_program(QV_MOLD_PROGRAM mold)
# mold links ELF programs only: a cross build for Windows keeps its own linker.
if(QV_MOLD_PROGRAM AND NOT WIN32)
    add_link_options(-fuse-ld=mold)
    message(STATUS "Linker: mold")
endif()
