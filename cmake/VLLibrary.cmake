# vl_add_library(<name> DIRECTORY <dir> [DEPENDS <targets>...])
# One static library per subsystem; its sources are every .cpp below <dir>. It may
# depend only on targets defined before it, so the libraries link one way, in the
# order they are listed.
function(vl_add_library name)
    cmake_parse_arguments(ARG "" "DIRECTORY" "DEPENDS" ${ARGN})
    foreach(dependency IN LISTS ARG_DEPENDS)
        if(NOT TARGET ${dependency})
            message(FATAL_ERROR "${name} depends on ${dependency}, which is not defined above it: "
                                "a library links only to the libraries listed before it.")
        endif()
    endforeach()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${ARG_DIRECTORY}/*.cpp" "${ARG_DIRECTORY}/*.h")
    if(NOT sources)
        # A subsystem with no code yet still links, so dependants need not change later.
        set(sources "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
        file(WRITE "${sources}" "")
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC vl_juce ${ARG_DEPENDS})
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# vl_add_test_suite(<name> DIRECTORY <dir> DEPENDS <targets>... [LAUNCHER <program>])
# One GoogleTest executable per subsystem, discovered by ctest. The shared
# test main gives every process its own HOME, XDG_CONFIG_HOME and TMPDIR. Each
# suite's tests carry its name as a label, so `ctest -L` can pick suites.
# A LAUNCHER runs the listing and every test through it (a virtual display, say).
function(vl_add_test_suite name)
    cmake_parse_arguments(ARG "" "DIRECTORY;LAUNCHER" "DEPENDS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIRECTORY}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    # A suite's shared fixtures sit at its top folder, its tests in rooms below it.
    target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIRECTORY}")
    target_link_libraries(${name} PRIVATE vl_test_support ${ARG_DEPENDS})
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    if(ARG_LAUNCHER)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_LAUNCHER}")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300 LABELS ${name})
endfunction()
