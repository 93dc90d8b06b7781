# Pool benchmark: one-shot sounds and pooled objects once the mission's pool is filled, with their
# heap allocations (see pool_bench.cpp).
add_executable(bench_pool ${CMAKE_CURRENT_LIST_DIR}/pool_bench.cpp $<TARGET_OBJECTS:cs_alloc_counter>)
target_include_directories(bench_pool PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_pool PRIVATE benchmark::benchmark cellstrike_game engine_audio engine_content
  engine_platform cs_warnings)
add_dependencies(bench_pool cs_content)
