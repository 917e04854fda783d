# The Qt libraries and their tests have no precompiled header: one of Qt's
# module headers, POCO, Boost signals and GoogleTest came to some 400 MB, and
# loading it cost every source more than parsing what it includes (a clean
# build of these targets took twice as long with it).

# Test code is compiled without optimisation: it runs once per test run, so
# optimising it buys nothing, and GoogleTest's macros make the optimiser the
# largest part of a test source's build time. The code under test keeps the
# build type's options.
function(solvane_test_code TARGET)
  target_compile_options(${TARGET} PRIVATE -O0)
endfunction()

# One library above the SDK: its sources (globbed below SRC_DIR, minus
# EXCLUDE), its test executable NAME_tests from TEST_DIR (minus the test
# support folder, which becomes NAME_testsupport so that the libraries above
# can reuse its simulated devices), both linked to LIBS.
# A library without sources yet is skipped, so the tree builds while it grows.
function(solvane_library NAME)
  cmake_parse_arguments(ARG "" "SRC_DIR;TEST_DIR" "LIBS;EXCLUDE;TEST_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_SRC_DIR}/*.cpp ${ARG_SRC_DIR}/*.h ${ARG_SRC_DIR}/*.qrc)
  if(ARG_TEST_DIR)
    list(FILTER sources EXCLUDE REGEX "^${ARG_TEST_DIR}/")
  endif()
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${NAME} STATIC ${sources})
  target_include_directories(${NAME} PUBLIC ${ARG_SRC_DIR})
  target_link_libraries(${NAME} PUBLIC ${ARG_LIBS})

  if(NOT LUMORA_BUILD_TESTS OR NOT ARG_TEST_DIR)
    return()
  endif()
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${ARG_TEST_DIR}/*.cpp ${ARG_TEST_DIR}/*.h)
  file(GLOB support CONFIGURE_DEPENDS ${ARG_TEST_DIR}/support/*.cpp ${ARG_TEST_DIR}/support/*.h)
  list(FILTER support EXCLUDE REGEX "Test(Suite)?\\.cpp$")
  set(support_lib "")
  if(support)
    list(REMOVE_ITEM tests ${support})
    add_library(${NAME}_testsupport STATIC ${support})
    target_include_directories(${NAME}_testsupport PUBLIC ${ARG_TEST_DIR})
    target_link_libraries(${NAME}_testsupport PUBLIC ${NAME} ${ARG_TEST_LIBS} lumora_testsupport Qt5::Test)
    solvane_test_code(${NAME}_testsupport)
    set(support_lib ${NAME}_testsupport)
  endif()
  if(NOT tests)
    return()
  endif()
  add_executable(${NAME}_tests ${tests} ${PROJECT_SOURCE_DIR}/testmain/QtTestMain.cpp)
  target_include_directories(${NAME}_tests PRIVATE ${ARG_TEST_DIR})
  target_link_libraries(${NAME}_tests PRIVATE ${NAME} ${support_lib} ${ARG_TEST_LIBS}
    lumora_testsupport Qt5::Test Qt5::Widgets GTest::gtest GTest::gmock)
  target_compile_definitions(${NAME}_tests PRIVATE TEST_DATA_DIR="${ARG_TEST_DIR}/data")
  solvane_test_code(${NAME}_tests)
  gtest_discover_tests(${NAME}_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
