# The installer packages under Wine's own msiexec, in a session with a new prefix of its own, and
# the resources Windows shows of the shipped programs. The x86 package and programs come from the
# 32-bit build beside this one (build/win32), which installs without running 32-bit code.
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
  return()
endif()
# The x86 tests read the 32-bit build that the EACH_BUILD tests drive (HALVORINE_X86_BUILD).
get_filename_component(x86_build "${HALVORINE_X86_BUILD}" ABSOLUTE)

# The same programs as a package one patch version higher, to upgrade to.
math(EXPR newer_patch "${PROJECT_VERSION_PATCH} + 1")
set(newer_version ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${newer_patch})
set(newer_package ${CMAKE_CURRENT_BINARY_DIR}/installer/halvorine-screensaver-${newer_version}-x64.msi)
if(WIXL)
  halvorine_package(installer_test_newer_package ${newer_version} ${newer_package})
endif()

set(INSTALLER_SESSION_DIR ${CMAKE_CURRENT_BINARY_DIR}/installer_session)
add_test(NAME installer_session_start
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/installer/fresh-session.sh ${INSTALLER_SESSION_DIR})
set_tests_properties(installer_session_start PROPERTIES FIXTURES_SETUP wine_installer TIMEOUT 300)
add_test(NAME installer_session_stop COMMAND ${WINE_SESSION} stop ${INSTALLER_SESSION_DIR})
set_tests_properties(installer_session_stop PROPERTIES FIXTURES_CLEANUP wine_installer)

add_executable(installer_tests installer/installer_test.cpp installer/program_resources_test.cpp)
target_link_libraries(installer_tests PRIVATE wine_test_support GTest::gtest_main msi ntdll version)
target_compile_options(installer_tests PRIVATE ${HALVORINE_WARNINGS})
target_compile_definitions(installer_tests PRIVATE
  HALVORINE_VERSION="${PROJECT_VERSION}"
  HALVORINE_VERSION4="${HALVORINE_VERSION4}"
  HALVORINE_NEWER_VERSION="${newer_version}"
  HALVORINE_X64_PACKAGE="${HALVORINE_PACKAGE}"
  HALVORINE_NEWER_PACKAGE="${newer_package}"
  HALVORINE_X86_PACKAGE="${x86_build}/installer/halvorine-screensaver-${PROJECT_VERSION}-x86.msi"
  HALVORINE_X64_MODULE="$<TARGET_FILE:halvorine>"
  HALVORINE_X64_ENGINE="$<TARGET_FILE:ulvo>"
  HALVORINE_X86_MODULE="${x86_build}/halvorine.scr"
  HALVORINE_X86_ENGINE="${x86_build}/Ulvo.exe")
add_test(NAME installer_tests COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine/run-in-wine.sh ${INSTALLER_SESSION_DIR}
         $<TARGET_FILE:installer_tests>)
set_tests_properties(installer_tests PROPERTIES FIXTURES_REQUIRED wine_installer TIMEOUT 1200)
