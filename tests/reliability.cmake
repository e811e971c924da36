# Reliability: bad assessment files and a broken questionnaire beside the program, a writer
# killed at random moments, and (in a clang build with TALVENOR_FUZZ) a fuzzer over the
# file check and the reads of an assessment file.
set(reliability_dir ${CMAKE_CURRENT_LIST_DIR}/reliability)

# Damaged assessment files made from a good template; shared by the window tests and the
# fuzzer's seeds.
add_library(talvenor_badfiles STATIC ${reliability_dir}/badassessmentfiles.h ${reliability_dir}/badassessmentfiles.cpp)
target_include_directories(talvenor_badfiles PUBLIC ${reliability_dir})
target_link_libraries(talvenor_badfiles PUBLIC Qt6::Core Qt6::Sql)

# The window tests walk whole sessions through the main window.
add_library(talvenor_session STATIC ${reliability_dir}/session.h ${reliability_dir}/session.cpp)
target_include_directories(talvenor_session PUBLIC ${reliability_dir})
target_link_libraries(talvenor_session PUBLIC talvenor_test_support)

talvenor_add_test(tst_badfiles SOURCES tst_badfiles.cpp LIBS talvenor_session talvenor_badfiles talvenor_unprivileged
    LABELS gui)
talvenor_add_test(tst_filecheck SOURCES tst_filecheck.cpp LIBS talvenor_store talvenor_badfiles)
if(TARGET talvenor_data)
    add_dependencies(tst_filecheck talvenor_data)
endif()
talvenor_add_test(tst_filemodes SOURCES tst_filemodes.cpp LIBS talvenor_test_support talvenor_badfiles LABELS gui)
talvenor_add_test(tst_badcontent SOURCES tst_badcontent.cpp LIBS talvenor_session talvenor_badfiles LABELS gui)

# A writer the crash test kills at random moments; it uses the program's own store.
add_executable(crashdriver ${reliability_dir}/crashdriver.cpp ${reliability_dir}/crashcomment.h)
set_target_properties(crashdriver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_include_directories(crashdriver PRIVATE ${reliability_dir})
target_link_libraries(crashdriver PRIVATE talvenor_store)
talvenor_add_test(tst_crashsafety SOURCES tst_crashsafety.cpp LIBS talvenor_store)
target_include_directories(tst_crashsafety PRIVATE ${reliability_dir})
target_compile_definitions(tst_crashsafety PRIVATE CRASH_DRIVER="$<TARGET_FILE:crashdriver>")
add_dependencies(tst_crashsafety crashdriver)
if(TARGET talvenor_data)
    add_dependencies(tst_crashsafety talvenor_data)
endif()

# The fuzzer: a clang build with the sanitizers, e.g. "make fuzz". Only the store is
# instrumented for coverage; its other users link the sanitizer runtime, which provides the
# coverage hooks, so the rest of the project still builds in the same folder.
option(TALVENOR_FUZZ "Build the libFuzzer target over the assessment file check (clang, sanitizers)" OFF)
if(TALVENOR_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT TALVENOR_SANITIZE)
        message(FATAL_ERROR "TALVENOR_FUZZ needs CMAKE_CXX_COMPILER=clang++ and TALVENOR_SANITIZE=ON")
    endif()
    target_compile_options(talvenor_store PRIVATE -fsanitize=fuzzer-no-link)
    add_executable(fuzz_assessment ${reliability_dir}/fuzz_assessment.cpp)
    target_compile_options(fuzz_assessment PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_assessment PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_assessment PRIVATE talvenor_store)
    add_executable(fuzzseeds ${reliability_dir}/fuzzseeds.cpp)
    target_link_libraries(fuzzseeds PRIVATE talvenor_badfiles)
    set_target_properties(fuzz_assessment fuzzseeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_custom_target(fuzzers DEPENDS fuzz_assessment fuzzseeds)

    set(TALVENOR_FUZZ_SECONDS 20 CACHE STRING "How long the fuzzing test runs")
    add_test(NAME fuzz_assessment
        COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:fuzz_assessment> -DSEEDS=$<TARGET_FILE:fuzzseeds>
                -DWORK=${CMAKE_BINARY_DIR}/fuzz/run -DSECONDS=${TALVENOR_FUZZ_SECONDS}
                -P ${reliability_dir}/runfuzz.cmake)
    set_tests_properties(fuzz_assessment PROPERTIES LABELS fuzz TIMEOUT 300)
endif()
