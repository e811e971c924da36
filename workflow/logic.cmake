# The report image is decoded and encoded with libpng, on two threads.
find_package(PNG REQUIRED)
find_package(Threads REQUIRED)
target_link_libraries(talvenor_logic PUBLIC PNG::PNG Threads::Threads)
