# World benchmark: the origin shift of a live level — 200 objects (static boxes, loose crates and
# particle emitters), 30 NPCs walking a baked navigation mesh, physics, sound (see world_bench.cpp).
# Budget: 1 ms median.
add_executable(bench_world ${CMAKE_CURRENT_LIST_DIR}/world_bench.cpp)
target_include_directories(bench_world PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_world PRIVATE benchmark::benchmark cellstrike_game engine_physics engine_nav
  engine_nav_physics engine_audio engine_render engine_content engine_platform cs_warnings)
add_dependencies(bench_world cs_content)
