# The command line's own parts without a session: arguments, export formats, report names
# and atomic writes, the batch runner with fake jobs, and the verbs over fake services.
foreach(suite clioptions exportformats reportnaming batchrunner cliverbs)
    talvenor_add_test(tst_${suite} SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli/tst_${suite}.cpp
        ${CMAKE_CURRENT_LIST_DIR}/cli/csvreader.h LIBS talvenor_cli)
endforeach()
target_link_libraries(tst_batchrunner PRIVATE talvenor_store Qt6::Sql)
