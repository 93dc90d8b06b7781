# Ad benchmarks: the ad layer's work in a frame while no ad shows, and the first frame of an ad card
# (see ads_bench.cpp).
add_executable(bench_ads ${CMAKE_CURRENT_LIST_DIR}/ads_bench.cpp $<TARGET_OBJECTS:cs_alloc_counter>)
target_include_directories(bench_ads PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_ads PRIVATE benchmark::benchmark cellstrike_game engine_ads engine_ui engine_render
  engine_window engine_input engine_content engine_prefs engine_platform cs_warnings)
add_dependencies(bench_ads cs_content)
