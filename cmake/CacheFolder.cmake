# qv_cache_folder(<override variable> <name> <result variable>): the folder of one of the build's caches
# outside the clone: $<override variable> when set, else $XDG_CACHE_HOME/quorvane/<name>, else
# ~/.cache/quorvane/<name>.
function(qv_cache_folder override name out_var)
    if(DEFINED ENV{${override}} AND NOT "$ENV{${override}}" STREQUAL "")
        set(folder "$ENV{${override}}")
    elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
        set(folder "$ENV{XDG_CACHE_HOME}/quorvane/${name}")
    else()
        set(folder "$ENV{HOME}/.cache/quorvane/${name}")
    endif()
    set(${out_var} ${folder} PARENT_SCOPE)
endfunction()
