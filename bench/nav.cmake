# Navigation benchmarks: bake, cache load, path query and a 20-agent crowd on a theme-sized level
# (see nav_bench.cpp). Budgets: bake 150 ms, cache load 5 ms, path query p95 100 us, crowd frame 0.3 ms.
add_executable(bench_nav ${CMAKE_CURRENT_LIST_DIR}/nav_bench.cpp $<TARGET_OBJECTS:cs_alloc_counter>)
target_include_directories(bench_nav PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_nav PRIVATE benchmark::benchmark engine_nav cs_warnings)
