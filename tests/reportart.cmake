# The report field table and the report artwork generated from it.
talvenor_add_test(tst_reportfields SOURCES tst_reportfields.cpp LIBS talvenor_logic)
