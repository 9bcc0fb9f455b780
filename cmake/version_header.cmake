# Writes version.h into HALVORINE_GENERATED_DIR from the project version and the special build
# text (empty: none). Included by the build; the resource checks run it on its own (cmake -P).
set(HALVORINE_IS_SPECIAL_BUILD 0)
if(NOT "${HALVORINE_SPECIAL_BUILD}" STREQUAL "")
  set(HALVORINE_IS_SPECIAL_BUILD 1)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/../resources/version.h.in ${HALVORINE_GENERATED_DIR}/version.h
               @ONLY)
