# Enemies benchmark: 20 NPCs fighting on a level the size of a theme level — their routines,
# updates and the crowd update per frame, physics excluded (see enemies_bench.cpp). Budget: 0.3 ms
# median, no heap allocation. The path query's p95 budget is measured by bench_nav (BM_NavPathQuery).
add_executable(bench_enemies ${CMAKE_CURRENT_LIST_DIR}/enemies_bench.cpp $<TARGET_OBJECTS:cs_alloc_counter>)
target_include_directories(bench_enemies PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_enemies PRIVATE benchmark::benchmark cellstrike_game engine_physics engine_nav
  engine_nav_physics engine_content engine_platform cs_warnings)
add_dependencies(bench_enemies cs_content)
