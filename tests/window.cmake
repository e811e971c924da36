# The foundation: the two stores, the main window's screens and routes, and the small
# auxiliary commands.
talvenor_add_test(tst_stores SOURCES tst_stores.cpp LIBS talvenor_store talvenor_badfiles Qt6::Sql)
talvenor_add_test(tst_storeformats SOURCES tst_storeformats.cpp LIBS talvenor_store Qt6::Sql)
if(TARGET talvenor_data)
    add_dependencies(tst_stores talvenor_data)
    add_dependencies(tst_storeformats talvenor_data)
endif()

talvenor_add_test(tst_mainwindow SOURCES tst_mainwindow.cpp LIBS talvenor_test_support LABELS gui)
talvenor_add_test(tst_auxiliary SOURCES tst_auxiliary.cpp LIBS talvenor_test_support LABELS gui)
