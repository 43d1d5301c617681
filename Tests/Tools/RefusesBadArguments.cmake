# Every bad command line is refused before anything is recorded: exit 2, a line naming what is
# wrong, then the usage. An existing folder given as --output is left as it was.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/folder")
file(WRITE "${WORK}/folder/keep.txt" "kept")

# Each case: the arguments separated by "|", then the line expected first.
set(cases
    "--bogus|duvik-record: unknown argument --bogus"
    "--seconds|duvik-record: --seconds needs a value"
    "--seconds=|duvik-record: --seconds needs a value"
    "--seconds|abc|duvik-record: --seconds abc: not a number of seconds above 0 and up to 3600"
    "--seconds=0|duvik-record: --seconds 0: not a number of seconds above 0 and up to 3600"
    "--seconds=2x|duvik-record: --seconds 2x: not a number of seconds above 0 and up to 3600"
    "--pip=side|duvik-record: --pip side: not back or front"
    "--output|--seconds|1|duvik-record: --output needs a value"
    "--flash-click=yes|duvik-record: --flash-click takes no value"
    "--output|${WORK}/folder|duvik-record: --output ${WORK}/folder: is a folder, not a movie file"
    "--output=${WORK}/folder|duvik-record: --output ${WORK}/folder: is a folder, not a movie file"
    "--output=${WORK}/missing/movie.mov|duvik-record: --output ${WORK}/missing/movie.mov: no folder ${WORK}/missing")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" parts "${case}")
    list(POP_BACK parts expected)
    execute_process(
        COMMAND "${RECORDER}" --home "${WORK}/home" ${parts}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE errors)
    if(NOT result EQUAL 2)
        message(FATAL_ERROR "${parts}: exit ${result}, expected 2:\n${output}${errors}")
    endif()
    string(REGEX MATCH "^[^\n]*" first "${output}")
    if(NOT first STREQUAL expected)
        message(FATAL_ERROR "${parts}: first line\n  ${first}\nexpected\n  ${expected}")
    endif()
    if(NOT output MATCHES "\nusage: duvik-record ")
        message(FATAL_ERROR "${parts}: no usage line:\n${output}")
    endif()
endforeach()

file(READ "${WORK}/folder/keep.txt" kept)
if(NOT kept STREQUAL "kept")
    message(FATAL_ERROR "the folder given as --output was changed")
endif()
