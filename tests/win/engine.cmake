# The engine under Wine: its window, what ends it, and its refusal of a bad command line.
# Its full-screen topmost window and the pointer moves it reacts to would disturb other window tests.
halvorine_wine_test(engine_tests EACH_BUILD LOCKS desktop SOURCES win/engine_test.cpp)
target_link_libraries(engine_tests PRIVATE ulvo_core)
add_dependencies(engine_tests ulvo)

# The module in run mode with this engine installed beside it.
halvorine_wine_test(module_engine_tests MODULE EACH_BUILD SOURCES win/module_engine_test.cpp)
add_dependencies(module_engine_tests ulvo)
