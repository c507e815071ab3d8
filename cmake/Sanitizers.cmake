# Sanitizer builds apply to every target, JUCE included, so instrumented code
# never calls into uninstrumented copies of the same library.
#
# Their reports need only function names and source lines: -g1 (after the build type's
# -g, so it wins) keeps those and drops the rest of the debug information, which made
# every instrumented test program about 400 MB and the ASan build about 9.5 GB on disk.
if(VL_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g1)
    add_link_options(-fsanitize=address,undefined)
elseif(VL_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g1)
    add_link_options(-fsanitize=thread)
elseif(NOT VL_SANITIZE STREQUAL "")
    message(FATAL_ERROR "VL_SANITIZE must be empty, 'address' or 'thread'")
endif()
