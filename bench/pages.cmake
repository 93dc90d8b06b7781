# The pages between missions on the real content (see pages_bench.cpp). Budgets: no frame of the
# loading page over 8 ms while a mission scene loads; a menu frame with its animations running
# under 1 ms with no heap allocation.
add_executable(bench_pages ${CMAKE_CURRENT_LIST_DIR}/pages_bench.cpp $<TARGET_OBJECTS:cs_alloc_counter>)
target_include_directories(bench_pages PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_pages PRIVATE benchmark::benchmark cellstrike_game engine_input engine_touchkit engine_anim
  engine_physics engine_nav engine_nav_physics engine_tween engine_ui engine_audio engine_content engine_prefs
  engine_platform cs_warnings)
add_dependencies(bench_pages cs_content)
