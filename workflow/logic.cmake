# The report image: PNG rows inflated and deflated with ISA-L, chunk CRCs from zlib, two threads.
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
find_path(ISAL_INCLUDE_DIR isa-l/igzip_lib.h REQUIRED)
find_library(ISAL_LIBRARY isal REQUIRED)
target_include_directories(talvenor_logic PRIVATE ${ISAL_INCLUDE_DIR})
target_link_libraries(talvenor_logic PUBLIC ${ISAL_LIBRARY} ZLIB::ZLIB Threads::Threads)
