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
    # The sanitizer variants build only what their test programs link.
    set(left_out "")
    if(QV_TSAN OR QV_FUZZ)
        set(left_out EXCLUDE_FROM_ALL)
    endif()
    add_library(${name} STATIC ${left_out} ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${QV_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# Window tests run behind this launcher, which points DISPLAY at the X server CTest gave the test.
set(QV_ON_TEST_DISPLAY ${PROJECT_SOURCE_DIR}/tests/support/on-test-display)

# qv_window_test_properties(<result variable>): the CTest properties of a window test. Each takes an X
# server of its own (resource "xdisplay"): several processes opening GL windows at once on one
# software-rendered server can find it not answering. Without displays of their own (QV_TEST_DISPLAYS 0),
# window tests take turns on the one the caller gives.
function(qv_window_test_properties out_var)
    if(QV_TEST_DISPLAYS GREATER 0)
        set(${out_var} RESOURCE_GROUPS xdisplay:1 PARENT_SCOPE)
    else()
        set(${out_var} RESOURCE_LOCK x_display PARENT_SCOPE)
    endif()
endfunction()

# qv_add_test(<name> LABEL <unit|engine|window|net> [THREADS] [THREAD_SOURCES <files>...] SOURCES <files>...
#             DEPENDS <targets>...)
# One GoogleTest executable; every test case inside becomes a CTest test carrying the label. THREADS
# marks a program whose tests start threads (or run code that does): it also carries the label
# "threads", the only tests the ThreadSanitizer build runs. A release-build test without it that starts a
# thread fails (tests/support/thread_guard.c). Where only some test files start threads, THREAD_SOURCES
# names them (relative to the calling folder): they form a THREADS program of their own,
# <name minus "_tests">_thread_tests, and the rest stay in <name>, so that the ThreadSanitizer build
# compiles and runs only what can race. <name>_PROGRAMS in the caller's scope lists the programs made, for
# the caller's own settings.
# Window tests need an X display: the test command runs CTest under Xvfb, one display per test job
# (QV_TEST_DISPLAYS, tools/start-displays). Net tests talk to the scripted test server (tests/server) on a
# loopback port.
function(qv_add_test name)
    cmake_parse_arguments(ARG "THREADS" "LABEL" "SOURCES;THREAD_SOURCES;DEPENDS" ${ARGN})
    set(sources "")
    foreach(file ${ARG_SOURCES})
        get_filename_component(path ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        list(APPEND sources ${path})
    endforeach()
    set(programs "")
    if(ARG_THREAD_SOURCES)
        set(thread_sources "")
        foreach(file ${ARG_THREAD_SOURCES})
            get_filename_component(path ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
            list(FIND sources ${path} position)
            if(position EQUAL -1)
                message(FATAL_ERROR "qv_add_test(${name}): ${file} is not among its sources")
            endif()
            list(REMOVE_AT sources ${position})
            list(APPEND thread_sources ${path})
        endforeach()
        string(REGEX REPLACE "_tests$" "" stem ${name})
        qv_add_test_program(${stem}_thread_tests ${ARG_LABEL} TRUE "${thread_sources}" "${ARG_DEPENDS}")
        list(APPEND programs ${stem}_thread_tests)
    endif()
    if(sources)
        qv_add_test_program(${name} ${ARG_LABEL} "${ARG_THREADS}" "${sources}" "${ARG_DEPENDS}")
        list(APPEND programs ${name})
    endif()
    set(${name}_PROGRAMS ${programs} PARENT_SCOPE)
endfunction()

# qv_add_test_program(<name> <label> <starts threads> <sources> <depends>): one program of qv_add_test.
function(qv_add_test_program name label threads sources depends)
    if(NOT label MATCHES "^(unit|engine|window|net)$")
        message(FATAL_ERROR "qv_add_test(${name}): LABEL must be unit, engine, window or net")
    endif()
    # The sanitizer builds run the unit, engine and net tests, the ThreadSanitizer build only those that start
    # threads; window tests would add GL drivers they cannot see into and only time. Programs they do not
    # run are defined (callers configure them) but not built.
    set(left_out "")
    if((QV_TSAN OR QV_SANITIZE) AND label STREQUAL "window")
        set(left_out EXCLUDE_FROM_ALL)
    endif()
    if(QV_TSAN AND NOT threads)
        set(left_out EXCLUDE_FROM_ALL)
    endif()
    add_executable(${name} ${left_out} ${sources})
    # The unity variants never build window tests (above): their picture tests keep their own sizes and names.
    if(label STREQUAL "window")
        set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
    endif()
    target_compile_options(${name} PRIVATE ${QV_WARNINGS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${depends} GTest::gtest GTest::gmock GTest::gtest_main)
    if(left_out)
        return()
    endif()
    # No test reaches a real sound output: OpenAL Soft mixes for nobody unless a test chooses its writer.
    # The texture conversion's OpenMP workers sleep between their parallel loops instead of spinning: spun,
    # they took a quarter of the processor time of a client's start, away from the tests beside it.
    set(labels ${label})
    set(environment ALSOFT_DRIVERS=null OMP_WAIT_POLICY=PASSIVE)
    if(threads)
        list(APPEND labels threads)
    elseif(NOT label STREQUAL "window" AND NOT QV_SANITIZE AND NOT QV_TSAN AND TARGET qv_thread_guard)
        list(APPEND environment LD_PRELOAD=${QV_THREAD_GUARD_LIBRARY})
    endif()
    set(properties "")
    if(label STREQUAL "window")
        qv_window_test_properties(properties)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${QV_ON_TEST_DISPLAY})
    endif()
    # Listing the tests of a sanitizer build can take several seconds on a busy machine: more than
    # the default five would fail the whole run before a test starts.
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        PROPERTIES ${properties})
    # The discovery flattens list values of its properties (two labels, two variables): a script that CTest
    # runs after it sets those on the tests it found.
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_list_properties.cmake)
    file(WRITE ${script} "if(${name}_TESTS)\n"
        "    set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\" ENVIRONMENT \"${environment}\")\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# qv_program_paths(<target> <NAME> <path> [<NAME> <path>]...): the paths a test or benchmark program is
# built with (the data folder, a test server, reference pictures, the client program). Each NAME stands in
# the code for a `const char*` set by a source generated for the program, not for a string in its compile
# lines: those then name no folder of this clone but the generated header's, inside the build folder, which
# the compiler cache reads relative to the source folder; so with the build folder inside the clone (as the
# scripts place it) the cache serves every clone of the project.
function(qv_program_paths target)
    set(pairs ${ARGN})
    list(LENGTH pairs count)
    math(EXPR odd "${count} % 2")
    if(count EQUAL 0 OR odd)
        message(FATAL_ERROR "qv_program_paths(${target}): give names and paths in pairs")
    endif()
    while(pairs)
        list(POP_FRONT pairs name path)
        set(declaration "extern const char* const qv_path_${name};\n")
        set(header ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths/${name}.h)
        set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths/${name}.cpp)
        # The header names no path, so that it reads the same in every clone.
        file(CONFIGURE OUTPUT ${header} CONTENT "// Generated: the path ${name} of ${target}.\n${declaration}")
        file(GENERATE OUTPUT ${source} CONTENT "${declaration}const char* const qv_path_${name} = \"${path}\";\n")
        target_sources(${target} PRIVATE ${source})
        target_compile_definitions(${target} PRIVATE ${name}=qv_path_${name})
        target_compile_options(${target} PRIVATE "SHELL:-include ${header}")
    endwhile()
endfunction()
