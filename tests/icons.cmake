# The skill-category pictograms embedded in the program.
talvenor_add_test(tst_icons SOURCES tst_icons.cpp LIBS talvenor_resources Qt6::Gui)
