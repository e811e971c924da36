# A short bounded fuzzing run, as a test: fresh seeds made by code, then the fuzzer for a
# fixed time. Called with -DFUZZER=... -DSEEDS=... -DWORK=... [-DSECONDS=...].
if(NOT SECONDS)
    set(SECONDS 20)
endif()
file(REMOVE_RECURSE ${WORK}/seeds ${WORK}/corpus)
file(MAKE_DIRECTORY ${WORK}/seeds ${WORK}/corpus ${WORK}/findings)

execute_process(COMMAND ${SEEDS} ${WORK}/seeds RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the seeds could not be made")
endif()

# New inputs go into corpus (the first folder); a failing input is kept in findings.
execute_process(
    COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=4096
            -artifact_prefix=${WORK}/findings/ -print_final_stats=1
            ${WORK}/corpus ${WORK}/seeds
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the fuzzer found a failure; the input that causes it is in ${WORK}/findings")
endif()
