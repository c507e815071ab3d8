# Sanitizer builds apply to every target, JUCE included, so instrumented code
# never calls into uninstrumented copies of the same library.
if(VL_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(VL_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT VL_SANITIZE STREQUAL "")
    message(FATAL_ERROR "VL_SANITIZE must be empty, 'address' or 'thread'")
endif()
