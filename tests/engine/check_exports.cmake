# cmake -DPROGRAM=<executable> -P check_exports.cmake: fails unless the program's dynamic symbol
# table defines every engine-hook setter.
execute_process(COMMAND nm -D --defined-only ${PROGRAM} OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm could not read ${PROGRAM}")
endif()
foreach(name __SetIrrlichtProfileTime __SetIrrlichtProfileEnabled __SetIrrlichtDoPerspective __SetIsSteamDeck)
    if(NOT symbols MATCHES " T ${name}\n")
        message(FATAL_ERROR "${PROGRAM} does not export ${name}")
    endif()
endforeach()
message(STATUS "all four hook setters are exported")
