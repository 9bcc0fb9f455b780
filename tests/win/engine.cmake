# The engine under Wine: its window, what ends it, and its refusal of a bad command line.
halvorine_wine_test(engine_tests SOURCES win/engine_test.cpp)
target_link_libraries(engine_tests PRIVATE ulvo_core)
target_compile_definitions(engine_tests PRIVATE ULVO_EXE_PATH="$<TARGET_FILE:ulvo>")
add_dependencies(engine_tests ulvo)
# Its full-screen topmost window and the pointer moves it reacts to would disturb other window tests.
set_tests_properties(engine_tests PROPERTIES RESOURCE_LOCK desktop)

# The module in run mode with this engine installed beside it.
halvorine_wine_test(module_engine_tests MODULE SOURCES win/module_engine_test.cpp)
target_compile_definitions(module_engine_tests PRIVATE HALVORINE_ENGINE_DIR="$<TARGET_FILE_DIR:ulvo>")
add_dependencies(module_engine_tests ulvo)
