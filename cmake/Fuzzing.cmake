# The libFuzzer targets (fuzz/) need clang and the ASan+UBSan build: every target, JUCE
# included, then carries libFuzzer's coverage counters, so the fuzzer sees the paths its
# inputs take through our code and JUCE's alike. They live in a build folder of their own.
option(VL_BUILD_FUZZ "Build the libFuzzer targets (clang, VL_SANITIZE=address)" OFF)

if(VL_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VL_BUILD_FUZZ needs clang (for example -DCMAKE_CXX_COMPILER=clang++-14)")
    endif()
    if(NOT VL_SANITIZE STREQUAL "address")
        message(FATAL_ERROR "VL_BUILD_FUZZ needs VL_SANITIZE=address")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
