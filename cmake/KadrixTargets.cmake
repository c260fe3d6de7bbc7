# Shared build settings and helpers for every Kadrix target.

set(KADRIX_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)
set(KADRIX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

if(KADRIX_SANITIZE)
  add_compile_options(${KADRIX_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzz targets need clang's libFuzzer; every library of the tree gets its coverage
# instrumentation so the fuzzer sees where an input leads (README, "Fuzz targets").
if(KADRIX_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KADRIX_BUILD_FUZZERS needs clang: configure with "
                        "-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# kadrix_defaults(target): warnings for our own code.
function(kadrix_defaults target)
  target_compile_options(${target} PRIVATE ${KADRIX_WARNINGS})
endfunction()

# kadrix_add_test(name SOURCES ... LIBS ... [LABELS ...] [LOCKS ...]): one GoogleTest binary, its
# cases listed by CTest at test time. GUI tests run on the offscreen platform. LOCKS names shared
# resources (such as the program folder's scratch files) its cases never use alongside others.
function(kadrix_add_test name)
  if(NOT KADRIX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;LOCKS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  kadrix_defaults(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  # Only properties with values: an empty one would drop out of the list and pair the others
  # wrongly (an empty LABELS once turned the lock into a label).
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  if(T_LOCKS)
    list(APPEND properties RESOURCE_LOCK "${T_LOCKS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${properties}
    DISCOVERY_TIMEOUT 60)
endfunction()

# kadrix_add_benchmark(name SOURCES ... LIBS ...): a Google Benchmark program; built, not run by CI.
function(kadrix_add_benchmark name)
  if(NOT KADRIX_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  kadrix_defaults(${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# kadrix_add_fuzzer(name SOURCES ... LIBS ...): a libFuzzer program around one
# LLVMFuzzerTestOneInput; built only with KADRIX_BUILD_FUZZERS, run by hand.
function(kadrix_add_fuzzer name)
  if(NOT KADRIX_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  kadrix_defaults(${name})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
