# Physics benchmarks: a ray, a capsule cast and a player's physics step on a level of 500 static
# colliders (see physics_bench.cpp). Budgets: ray 1 us, capsule cast 10 us, step with 4 casts 30 us.
add_executable(bench_physics ${CMAKE_CURRENT_LIST_DIR}/physics_bench.cpp $<TARGET_OBJECTS:cs_alloc_counter>)
target_include_directories(bench_physics PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_physics PRIVATE benchmark::benchmark engine_physics cs_warnings)
