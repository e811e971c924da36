# Reliability: bad assessment files and a broken questionnaire beside the program, a writer
# killed at random moments, and (in a clang build with TALVENOR_FUZZ) a fuzzer over the
# file check and the reads of an assessment file.
set(reliability_dir ${CMAKE_CURRENT_LIST_DIR}/reliability)

# Damaged assessment files made from a good template; shared by the window tests and the
# fuzzer's seeds.
add_library(talvenor_badfiles STATIC ${reliability_dir}/badassessmentfiles.h ${reliability_dir}/badassessmentfiles.cpp)
target_include_directories(talvenor_badfiles PUBLIC ${reliability_dir})
target_link_libraries(talvenor_badfiles PUBLIC Qt6::Core Qt6::Sql)

if(NOT TALVENOR_FUZZ)
    add_library(talvenor_session STATIC ${reliability_dir}/session.h ${reliability_dir}/session.cpp)
    target_include_directories(talvenor_session PUBLIC ${reliability_dir})
    target_link_libraries(talvenor_session PUBLIC talvenor_test_support)

    talvenor_add_test(tst_badfiles SOURCES tst_badfiles.cpp LIBS talvenor_session talvenor_badfiles LABELS gui)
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
endif()
