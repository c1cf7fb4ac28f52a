# Runs the fuzz target for a bounded time over a fresh corpus made of the fixture streams and
# the program's own pictures. New inputs and crash reproducers land in the build tree only.
# Called by the fuzz_jpegimage test with FUZZER, SEED_WRITER, ASSETS, WORK and SECONDS set.
set(corpus "${WORK}/corpus")
set(artifacts "${WORK}/artifacts")
file(REMOVE_RECURSE "${corpus}")
file(MAKE_DIRECTORY "${corpus}" "${artifacts}")

execute_process(COMMAND "${SEED_WRITER}" "${corpus}" COMMAND_ERROR_IS_FATAL ANY)
foreach(picture IN ITEMS opening-diagram.jpg results-table.jpg)
    if(EXISTS "${ASSETS}/${picture}")
        file(COPY "${ASSETS}/${picture}" DESTINATION "${corpus}")
    endif()
endforeach()

execute_process(
    COMMAND "${FUZZER}" -max_total_time=${SECONDS} -rss_limit_mb=2048 -timeout=30
            -print_final_stats=1 "-artifact_prefix=${artifacts}/" "${corpus}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The fuzz target failed (${result}); reproducers are in ${artifacts}")
endif()
