# The report command as a whole on the main window, and the shipped questionnaire walked
# end to end up to its report.
talvenor_add_test(tst_reportcommand SOURCES tst_reportcommand.cpp LIBS talvenor_test_support talvenor_unprivileged
    LABELS gui)
talvenor_add_test(tst_questionnaire_e2e SOURCES tst_questionnaire_e2e.cpp LIBS talvenor_test_support
    LABELS gui)
