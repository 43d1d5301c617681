# Runs the bundled demo headless in a fresh sandbox, as `scripts/run.sh` does without a display:
# onboarding, a recording with a drag, a size step, a swap and a photo. The script itself expects
# both in the library; here the exit status, the library's lines and the screenshots are checked.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(
    COMMAND "${DUVIK}" --headless --home "${WORK}/home" --script "${SCRIPT}"
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the demo failed (${result}):\n${output}${errors}")
endif()
if(NOT output MATCHES "movie 1080x1920 [0-9.]+ s " OR NOT output MATCHES "photo 1080x1920 ")
    message(FATAL_ERROR "no movie and photo in the library:\n${output}")
endif()
foreach(shot onboarding capture recording)
    file(READ "${WORK}/${shot}.png" header LIMIT 8 HEX)
    if(NOT header STREQUAL "89504e470d0a1a0a")
        message(FATAL_ERROR "${shot}.png is not a PNG")
    endif()
endforeach()
