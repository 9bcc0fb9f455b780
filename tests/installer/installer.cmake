# The installer packages under Wine's own msiexec, in a session with a new prefix of its own, each
# on the Windows it is made for: the 64-bit build tests the x64 package in a 64-bit prefix, the
# 32-bit build the x86 package in a 32-bit one (under emulation). Each also checks that the other
# architecture's package, from the build beside it, is refused there. The 64-bit build further
# checks the resources Windows shows of both builds' programs, the release's reproducibility, its
# signing and the change log.
if(NOT WIXL)
  return()
endif()
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(this_arch x64)
  set(other_arch x86)
  set(session_arch win64)
  # The x86 package and programs come from the 32-bit build (HALVORINE_X86_BUILD).
  get_filename_component(other_build "${HALVORINE_X86_BUILD}" ABSOLUTE)
else()
  set(this_arch x86)
  set(other_arch x64)
  set(session_arch win32)
  set(HALVORINE_X64_BUILD "${CMAKE_BINARY_DIR}/../win64" CACHE PATH
      "The 64-bit build whose package the installer tests expect to be refused on 32-bit Windows")
  get_filename_component(other_build "${HALVORINE_X64_BUILD}" ABSOLUTE)
endif()
set(${this_arch}_package ${HALVORINE_PACKAGE})
set(${other_arch}_package ${other_build}/installer/halvorine-screensaver-${PROJECT_VERSION}-${other_arch}.msi)

# The same programs as a package one patch version higher, to upgrade to.
math(EXPR newer_patch "${PROJECT_VERSION_PATCH} + 1")
set(newer_version ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${newer_patch})
set(newer_package ${CMAKE_CURRENT_BINARY_DIR}/installer/halvorine-screensaver-${newer_version}-${this_arch}.msi)
halvorine_package(installer_test_newer_package ${newer_version} ${newer_package})

set(INSTALLER_SESSION_DIR ${CMAKE_CURRENT_BINARY_DIR}/installer_session)
add_test(NAME installer_session_start
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/installer/fresh-session.sh ${INSTALLER_SESSION_DIR} ${session_arch})
set_tests_properties(installer_session_start PROPERTIES FIXTURES_SETUP wine_installer TIMEOUT 600)
add_test(NAME installer_session_stop COMMAND ${WINE_SESSION} stop ${INSTALLER_SESSION_DIR})
set_tests_properties(installer_session_stop PROPERTIES FIXTURES_CLEANUP wine_installer)

set(installer_test_sources installer/installer_test.cpp)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  list(APPEND installer_test_sources installer/program_resources_test.cpp)
endif()
add_executable(installer_tests ${installer_test_sources})
target_link_libraries(installer_tests PRIVATE wine_test_support GTest::gtest_main msi ntdll version)
target_compile_options(installer_tests PRIVATE ${HALVORINE_WARNINGS})
target_compile_definitions(installer_tests PRIVATE
  HALVORINE_VERSION="${PROJECT_VERSION}"
  HALVORINE_VERSION4="${HALVORINE_VERSION4}"
  HALVORINE_NEWER_VERSION="${newer_version}"
  HALVORINE_X64_PACKAGE="${x64_package}"
  HALVORINE_X86_PACKAGE="${x86_package}"
  HALVORINE_NEWER_PACKAGE="${newer_package}")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  target_compile_definitions(installer_tests PRIVATE
    HALVORINE_X64_MODULE="$<TARGET_FILE:halvorine>"
    HALVORINE_X64_ENGINE="$<TARGET_FILE:ulvo>"
    HALVORINE_X86_MODULE="${other_build}/halvorine.scr"
    HALVORINE_X86_ENGINE="${other_build}/Ulvo.exe")
endif()
add_test(NAME installer_tests COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine/run-in-wine.sh ${INSTALLER_SESSION_DIR}
         $<TARGET_FILE:installer_tests>)
# One prefix: its installs run one after another.
set_tests_properties(installer_tests PROPERTIES FIXTURES_REQUIRED wine_installer TIMEOUT 1200
                     RESOURCE_LOCK installer_prefix REQUIRED_FILES "${${other_arch}_package}")

if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
  return()
endif()

# The release: packaging the same programs twice gives the same files, unsigned and signed with a
# throwaway certificate; the signed files verify against it, and the signed package installs and
# runs here like the unsigned one.
set(release_test_dir ${CMAKE_CURRENT_BINARY_DIR}/release_test)
set(release_builds ${CMAKE_BINARY_DIR} ${other_build})
add_test(NAME release_reproducible
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/installer/release-reproducible-test.sh
                 ${release_test_dir}/unsigned ${release_builds})
add_test(NAME release_signed
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/installer/release-signed-test.sh
                 ${release_test_dir}/signed ${release_builds})
set_tests_properties(release_reproducible release_signed PROPERTIES TIMEOUT 600
                     REQUIRED_FILES "${HALVORINE_PACKAGE};${x86_package}")
set_tests_properties(release_signed PROPERTIES FIXTURES_SETUP signed_release)
set(signed_x64_package ${release_test_dir}/signed/dist/halvorine-screensaver-${PROJECT_VERSION}-x64.msi)
add_test(NAME installer_tests_signed COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine/run-in-wine.sh
         ${INSTALLER_SESSION_DIR} $<TARGET_FILE:installer_tests>)
set_tests_properties(installer_tests_signed PROPERTIES
  FIXTURES_REQUIRED "wine_installer;signed_release" TIMEOUT 900 RESOURCE_LOCK installer_prefix
  ENVIRONMENT "HALVORINE_TEST_X64_PACKAGE=${signed_x64_package};GTEST_FILTER=PackageTest.InstallsFilesRootAndEntryThenUninstallsClean:PackageTest.InstalledModuleStartsTheInstalledEngineAndShowsItsWindow")

# The newest section of the change log is the version being built.
add_test(NAME changelog_version
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/installer/changelog-version.sh ${PROJECT_VERSION}
                 ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
