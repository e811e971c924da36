# The assessment workflow: file commands and profile, moves through the questionnaire,
# the rating view and what it stores. Window tests run TfrmMain offscreen against small
# questionnaires that each test writes into its own temporary folder.
talvenor_add_test(tst_grouping SOURCES tst_grouping.cpp LIBS talvenor_logic)

add_library(talvenor_workflow_fixture STATIC
    ${CMAKE_CURRENT_LIST_DIR}/workflowfixture.h ${CMAKE_CURRENT_LIST_DIR}/workflowfixture.cpp)
target_include_directories(talvenor_workflow_fixture PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(talvenor_workflow_fixture PUBLIC talvenor_test_support)

foreach(suite filecommands profile navigation ratingview persistence)
    talvenor_add_test(tst_${suite} SOURCES tst_${suite}.cpp LIBS talvenor_workflow_fixture LABELS gui)
endforeach()
target_link_libraries(tst_filecommands PRIVATE talvenor_unprivileged)

# Not a test: renders the three screens to PNG files (make screenshots).
add_executable(talvenor_screenshots ${CMAKE_CURRENT_LIST_DIR}/screenshots.cpp)
target_link_libraries(talvenor_screenshots PRIVATE talvenor_workflow_fixture)
set_target_properties(talvenor_screenshots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
