# Renderer benchmarks: a mission-sized level drawn offscreen at 1280x720 (Mesa's llvmpipe in CI).
add_executable(bench_render render_bench.cpp)
target_include_directories(bench_render PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_render PRIVATE benchmark::benchmark engine_render engine_window engine_core)
