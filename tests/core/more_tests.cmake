# Further native tests compiled into core_tests.
target_sources(core_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/config_window_layout_test.cpp)
