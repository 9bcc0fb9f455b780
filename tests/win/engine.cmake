# The engine under Wine: its window, what ends it, and its refusal of a bad command line.
# Its full-screen topmost window and the pointer moves it reacts to would disturb other window tests.
halvorine_wine_test(engine_tests EACH_BUILD LOCKS desktop SOURCES win/engine_test.cpp)
target_link_libraries(engine_tests PRIVATE ulvo_core)
add_dependencies(engine_tests ulvo)

# The module in run mode with this engine installed beside it.
halvorine_wine_test(module_engine_tests MODULE EACH_BUILD SOURCES win/module_engine_test.cpp)
add_dependencies(module_engine_tests ulvo)

# The engine on several monitors, which come, go and change while it runs: a session of its own
# on Xorg's dummy driver, started with two monitors. The engine has one path for this in both
# builds, so the 64-bit build's run is enough.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(WINE_SESSION_DIR_MONITORS ${CMAKE_BINARY_DIR}/wine_monitors)
  add_test(NAME wine_monitors_session_start
           COMMAND ${WINE_SESSION} start ${WINE_SESSION_DIR_MONITORS} 96 "1280x1024+0+0*,1024x768-1024+0")
  set_tests_properties(wine_monitors_session_start PROPERTIES FIXTURES_SETUP wine_monitors
                       TIMEOUT 300)
  add_test(NAME wine_monitors_session_stop COMMAND ${WINE_SESSION} stop ${WINE_SESSION_DIR_MONITORS})
  set_tests_properties(wine_monitors_session_stop PROPERTIES FIXTURES_CLEANUP wine_monitors)

  add_executable(engine_monitors_tests win/engine_monitors_test.cpp)
  target_link_libraries(engine_monitors_tests PRIVATE wine_test_support GTest::gtest_main ulvo_core)
  target_compile_options(engine_monitors_tests PRIVATE ${HALVORINE_WARNINGS})
  add_dependencies(engine_monitors_tests ulvo)
  add_test(NAME engine_monitors_tests COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine/run-in-wine.sh
           ${WINE_SESSION_DIR_MONITORS} $<TARGET_FILE:engine_monitors_tests>)
  set_tests_properties(engine_monitors_tests PROPERTIES FIXTURES_REQUIRED wine_monitors
                       TIMEOUT 600 ENVIRONMENT "${WINE_TEST_PROGRAMS}")
endif()
