# The program as installed: where its data files are found, flushing to disk, and the desktop
# integration of the window (Qt's Russian texts, the application icon).
talvenor_add_test(tst_datalocation SOURCES ${CMAKE_CURRENT_LIST_DIR}/unit/tst_datalocation.cpp
    LIBS talvenor_platform)
talvenor_add_test(tst_desktopintegration SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/tst_desktopintegration.cpp
    LIBS talvenor_gui talvenor_scripted_platform LABELS gui)
if(TARGET talvenor_data)
    add_dependencies(tst_desktopintegration talvenor_data)
endif()
