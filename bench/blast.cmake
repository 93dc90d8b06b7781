# Blast benchmark: one explosion among 50 loose bodies and 20 NPCs (see blast_bench.cpp).
# Budgets: 100 us per blast, no heap allocation once the level is warm.
add_executable(bench_blast ${CMAKE_CURRENT_LIST_DIR}/blast_bench.cpp $<TARGET_OBJECTS:cs_alloc_counter>)
target_include_directories(bench_blast PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_blast PRIVATE benchmark::benchmark cellstrike_game engine_physics engine_nav
  engine_nav_physics engine_audio engine_content engine_platform cs_warnings)
add_dependencies(bench_blast cs_content)
