# Runs duvik-record for two seconds in a fresh sandbox and expects its line and a movie file. Two:
# in a sanitizer build the first second may bring only the frame that starts the movie, and a
# recording without a frame is a failure.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(
    COMMAND "${RECORDER}" --seconds 2 --home "${WORK}/home" --output "${WORK}/movie.mov"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "duvik-record failed (${result}):\n${output}${errors}")
endif()
if(NOT output MATCHES "Recorded 2 s to ${WORK}/movie.mov")
    message(FATAL_ERROR "unexpected output:\n${output}")
endif()
file(SIZE "${WORK}/movie.mov" size)
if(size LESS 1000)
    message(FATAL_ERROR "the movie has only ${size} bytes")
endif()
