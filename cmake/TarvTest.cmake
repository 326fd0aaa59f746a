include(GoogleTest)

# tarv_add_test(NAME SOURCES src... LIBS lib... [ENVIRONMENT VAR=value...] [LABELS label...])
# Builds one GoogleTest program and registers each of its tests with CTest, run with the given
# environment variables set and carrying the given labels ("systemd": the test needs a real systemd,
# and scripts/test runs it inside with-systemd).
function(tarv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENVIRONMENT;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  set(properties TIMEOUT 300)
  if(T_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

# The environment of tests that open windows (they need no screen: see desktop::TestApplication):
# under LeakSanitizer, the caches that the libraries under Qt keep for the whole process are not
# counted as leaks.
set(TARV_DESKTOP_TEST_ENVIRONMENT)
if(TARV_SANITIZE)
  set(TARV_DESKTOP_TEST_ENVIRONMENT
    LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/platform/desktop/testing/leak_suppressions.txt)
endif()
