# The minimap's price in a rendered mission frame (see minimap_bench.cpp): mission 3 with 15 NPCs
# fighting in view, at 1280x720, with the minimap camera on and off side by side. Budget: at most
# 15 % of the frames per second lost.
add_executable(bench_minimap ${CMAKE_CURRENT_LIST_DIR}/minimap_bench.cpp)
target_include_directories(bench_minimap PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_minimap PRIVATE benchmark::benchmark cellstrike_game engine_input engine_touchkit engine_anim
  engine_physics engine_nav engine_nav_physics engine_tween engine_ui engine_audio engine_content engine_prefs
  engine_platform engine_render engine_window cs_warnings)
add_dependencies(bench_minimap cs_content)
