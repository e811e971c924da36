# The report image: PNG rows inflated and deflated with ISA-L or zlib, chunk CRCs from zlib, two threads.
include(${CMAKE_SOURCE_DIR}/cmake/deflate.cmake)
find_package(Threads REQUIRED)
target_link_libraries(talvenor_logic PUBLIC talvenor_deflate Threads::Threads)
