# The wave benchmark: 30 NPCs let out in one frame by a wave manager's spawners, in the proving
# ground on the real content with every headless module (see waves_bench.cpp). Budget: that frame
# within 2 ms.
add_executable(bench_waves ${CMAKE_CURRENT_LIST_DIR}/waves_bench.cpp)
target_include_directories(bench_waves PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_waves PRIVATE benchmark::benchmark cellstrike_game engine_input engine_touchkit engine_anim
  engine_physics engine_nav engine_nav_physics engine_tween engine_ui engine_audio engine_content engine_prefs
  engine_platform cs_warnings)
add_dependencies(bench_waves cs_content)
