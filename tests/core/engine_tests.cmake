# Native tests of the engine's portable core, added to core_tests.
target_sources(core_tests PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/core/engine_args_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/engine_band_rows_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/engine_chime_cues_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/engine_frame_layout_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/engine_overlay_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/engine_pacing_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/engine_raster_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/engine_scaler_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/engine_scene_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/engine_story_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/engine_tone_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/engine_window_test.cpp
)
target_link_libraries(core_tests PRIVATE ulvo_core)
