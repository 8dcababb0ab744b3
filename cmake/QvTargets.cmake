# Helpers that give every target of ours the same language level and warnings.

set(QV_WARNINGS -Wall -Wextra)

# qv_add_library(<name> [EXCLUDE <files>...] [DEPENDS <targets>...])
# One static library per source folder: every .cpp in the calling folder and its sub-folders, except the
# excluded ones (such as a program's entry point) and sub-folders with a CMakeLists.txt of their own (a
# library of their own).
function(qv_add_library name)
    cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPENDS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(excluded ${ARG_EXCLUDE})
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
    endforeach()
    file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(own_list ${own_lists})
        get_filename_component(own_folder ${own_list} DIRECTORY)
        foreach(source ${sources})
            string(FIND "${source}" "${own_folder}/" position)
            if(position EQUAL 0)
                list(REMOVE_ITEM sources ${source})
            endif()
        endforeach()
    endforeach()
    if(NOT sources)
        # A folder with headers only so far.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${QV_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# qv_add_test(<name> LABEL <unit|engine|window|net> SOURCES <files>... DEPENDS <targets>...)
# One GoogleTest executable; every test case inside becomes a CTest test carrying the label.
# Window tests need an X display: the test command runs CTest under Xvfb. Net tests talk to the scripted
# test server (tests/server) on a loopback port.
function(qv_add_test name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPENDS" ${ARGN})
    if(NOT ARG_LABEL MATCHES "^(unit|engine|window|net)$")
        message(FATAL_ERROR "qv_add_test(${name}): LABEL must be unit, engine, window or net")
    endif()
    if(NOT ARG_SOURCES)
        return()
    endif()
    # The ThreadSanitizer build runs the unit, engine and net tests; window tests would add GL drivers it
    # cannot see into and only time: their programs are defined (callers configure them) but not built.
    set(left_out "")
    if(QV_TSAN AND ARG_LABEL STREQUAL "window")
        set(left_out EXCLUDE_FROM_ALL)
    endif()
    add_executable(${name} ${left_out} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${QV_WARNINGS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
    # No test reaches a real sound output: OpenAL Soft mixes for nobody unless a test chooses its writer.
    set(properties LABELS ${ARG_LABEL} ENVIRONMENT ALSOFT_DRIVERS=null)
    if(ARG_LABEL STREQUAL "window")
        # One window at a time: several processes opening GL windows at once on the one software-rendered
        # X server can find it not answering.
        list(APPEND properties RESOURCE_LOCK x_display)
    endif()
    if(left_out)
        return()
    endif()
    # Listing the tests of a sanitizer build can take several seconds on a busy machine: more than
    # the default five would fail the whole run before a test starts.
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        PROPERTIES ${properties})
endfunction()
