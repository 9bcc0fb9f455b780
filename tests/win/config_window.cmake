# Tests of the configuration window Form1 under Wine, in-process with fake settings services.
# The programs carry the module's resources and manifest, so the window finds its images and
# the process is DPI aware as the module is.
set(CONFIG_WINDOW_TEST_RESOURCES
  "${PROJECT_SOURCE_DIR}/resources/halvorine.ico;${PROJECT_SOURCE_DIR}/resources/capsule.bmp;${HALVORINE_GENERATED_DIR}/halvorine.manifest")
set_source_files_properties(win/config_window_test.rc PROPERTIES OBJECT_DEPENDS "${CONFIG_WINDOW_TEST_RESOURCES}")

halvorine_wine_test(config_window_tests SOURCES
  win/config_window_test.cpp win/config_window_support.cpp win/config_window_test.rc)
target_include_directories(config_window_tests PRIVATE ${PROJECT_SOURCE_DIR}/resources)
# It presses keys and drags the mouse in the shared session, so it takes the foreground in turn.
set_tests_properties(config_window_tests PROPERTIES RESOURCE_LOCK desktop)

halvorine_wine_test(config_window_dpi144_tests DPI 144 SOURCES
  win/config_window_dpi144_test.cpp win/config_window_support.cpp win/config_window_test.rc)
target_include_directories(config_window_dpi144_tests PRIVATE ${PROJECT_SOURCE_DIR}/resources)
