# The foundation: the two stores, the main window's screens and routes, and the small
# auxiliary commands.
talvenor_add_test(tst_stores SOURCES tst_stores.cpp LIBS talvenor_store Qt6::Sql)
if(TARGET talvenor_data)
    add_dependencies(tst_stores talvenor_data)
endif()
