# Audio benchmark: mixing 32 sources on the loopback device (see audio_bench.cpp).
add_executable(bench_audio ${CMAKE_CURRENT_LIST_DIR}/audio_bench.cpp)
target_link_libraries(bench_audio PRIVATE benchmark::benchmark engine_audio cs_warnings)
