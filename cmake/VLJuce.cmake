# Compiles the JUCE modules exactly once, into vl_juce, which every other
# target links. The module definitions are re-exported so that headers see the
# same configuration everywhere.

pkg_check_modules(VL_SYSLIBS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisenc vorbisfile ogg zlib libpng libjpeg freetype2 fontconfig libcurl alsa)

add_library(vl_juce STATIC)

target_link_libraries(vl_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_cryptography
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags
        PkgConfig::VL_SYSLIBS
        ${CMAKE_DL_LIBS}
        pthread
        rt)

target_compile_definitions(vl_juce
    PUBLIC
        JUCE_INCLUDE_FLAC_CODE=0
        JUCE_INCLUDE_OGGVORBIS_CODE=0
        JUCE_INCLUDE_ZLIB_CODE=0
        JUCE_INCLUDE_PNGLIB_CODE=0
        JUCE_INCLUDE_JPEGLIB_CODE=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_USE_CURL=1
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
        JUCE_WEB_BROWSER=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_USE_DARK_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_ALSA=1
        JUCE_JACK=1
        # The test host loads the built VST3 plug-in with the same JUCE; the plug-in's
        # wrapper then takes the VST3 SDK's implementation from here.
        JUCE_PLUGINHOST_VST3=1
        JUCE_JACK_CLIENT_NAME="Vellichordium"
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Everything that links vl_juce sees JUCE's include paths and module flags.
target_include_directories(vl_juce INTERFACE
    $<TARGET_PROPERTY:vl_juce,INCLUDE_DIRECTORIES>)

# GCC 12 takes JUCE's ListenerList for a dangling pointer wherever its call() is inlined (the
# iterator it links in is unlinked before call() returns). The warning points into JUCE's
# header, where marking the paths as system ones does not reach an inlined warning, so it is
# switched off for everything that includes JUCE.
target_compile_options(vl_juce INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)
target_compile_definitions(vl_juce INTERFACE
    $<TARGET_PROPERTY:vl_juce,COMPILE_DEFINITIONS>)

# JUCE's own sources are not ours to warn about.
target_compile_options(vl_juce PRIVATE -w)

# JUCE 7.0.5 passes the null data pointer of an empty MemoryBlock to memcpy and memcmp
# (copying or comparing an empty juce::URL does it). With a size of 0 nothing is read or
# written, but UBSan stops on the null argument; JUCE's own code is spared that check.
# Its memory-mapped AIFF reader also loads 16-bit samples straight from wherever the
# sound data starts in the file, which may be an odd offset: harmless on the processors
# we build for, so the alignment check is spared in JUCE's code as well.
if(VL_SANITIZE STREQUAL "address")
    target_compile_options(vl_juce PRIVATE -fno-sanitize=nonnull-attribute,alignment)
endif()
