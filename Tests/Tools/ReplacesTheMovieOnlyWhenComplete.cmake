# An older movie at --output is replaced by a run that records, and kept whole by a run that fails
# after recording (here: the name beside it where the new movie is finished is taken by a folder).
# Options are given in both spellings.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(movie "${WORK}/movie.mov")

file(WRITE "${movie}" "the older movie")
file(MAKE_DIRECTORY "${movie}.partial/taken")
execute_process(
    COMMAND "${RECORDER}" --seconds=2 "--home=${WORK}/home" --output "${movie}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
if(result EQUAL 0 OR NOT output MATCHES "\nduvik-record: could not write ${movie}.partial: [^\n]+\n?$")
    message(FATAL_ERROR "the failing run: exit ${result}:\n${output}${errors}")
endif()
file(READ "${movie}" older)
if(NOT older STREQUAL "the older movie")
    message(FATAL_ERROR "the failed run changed the older movie")
endif()

file(REMOVE_RECURSE "${movie}.partial")
file(WRITE "${movie}.partial" "left by a killed run")
execute_process(
    COMMAND "${RECORDER}" --seconds 2 --home "${WORK}/home" "--output=${movie}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT output MATCHES "Recorded 2 s to ${movie}")
    message(FATAL_ERROR "the second run: exit ${result}:\n${output}${errors}")
endif()
file(SIZE "${movie}" size)
if(size LESS 1000)
    message(FATAL_ERROR "the movie has only ${size} bytes")
endif()
if(EXISTS "${movie}.partial")
    message(FATAL_ERROR "${movie}.partial was left behind")
endif()
