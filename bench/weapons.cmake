# Weapons benchmark: 30-round automatic bursts of the player's gun into a level of 500 colliders,
# each round a ray with its hit, impact effect, impact sound and bullet mark (see weapons_bench.cpp).
# Budgets: 5 us per round, no heap allocation once the pool is filled.
add_executable(bench_weapons ${CMAKE_CURRENT_LIST_DIR}/weapons_bench.cpp $<TARGET_OBJECTS:cs_alloc_counter>)
target_include_directories(bench_weapons PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_weapons PRIVATE benchmark::benchmark cellstrike_game engine_physics engine_audio
  engine_render engine_content engine_platform cs_warnings)
add_dependencies(bench_weapons cs_content)
