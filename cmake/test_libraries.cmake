# The tests need GoogleTest with GoogleMock and the benchmarks Google
# Benchmark. Without them the programs still build: what is missing is
# turned off, in one line each.
if(PCTUNE_TESTS)
  find_package(GTest QUIET)
  if(NOT TARGET GTest::gtest OR NOT TARGET GTest::gmock)
    message(STATUS "GoogleTest or GoogleMock not found (libgtest-dev, libgmock-dev): the tests are not built")
    set(PCTUNE_TESTS OFF)
  endif()
endif()
if(PCTUNE_BENCH)
  find_package(benchmark QUIET)
  if(NOT TARGET benchmark::benchmark)
    message(STATUS "Google Benchmark not found (libbenchmark-dev): the benchmarks are not built")
    set(PCTUNE_BENCH OFF)
  endif()
endif()
