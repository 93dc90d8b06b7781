# The whole-mission frame: mission 3's level on the real content with 15 NPCs fighting, run headless
# with every module a headless game runs (see mission_bench.cpp). Budget: 0.25 ms median and no heap
# allocation for the frame the player watches.
add_executable(bench_mission ${CMAKE_CURRENT_LIST_DIR}/mission_bench.cpp $<TARGET_OBJECTS:cs_alloc_counter>)
target_include_directories(bench_mission PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_mission PRIVATE benchmark::benchmark cellstrike_game engine_input engine_touchkit engine_anim
  engine_physics engine_nav engine_nav_physics engine_tween engine_ui engine_audio engine_content engine_prefs
  engine_platform cs_warnings)
add_dependencies(bench_mission cs_content)
