# The deliverables: the VST3 plug-in bundle (Vellichordium.vst3) and the standalone
# program, both around the one processor that createPluginFilter makes.
#
# juce_add_plugin makes the target Vellichordium (shared code) and one wrapper target
# per format. Only JUCE's wrapper sources are compiled for them; every JUCE module
# comes from vl_juce, with the same configuration as the libraries and the tests.
# The AAX plug-in needs Avid's SDK, which this platform lacks, so it is not built.

juce_add_plugin(Vellichordium
    PRODUCT_NAME "Vellichordium"
    PLUGIN_NAME "Vellichordium"
    COMPANY_NAME "Hartwynne"
    PLUGIN_MANUFACTURER_CODE Hrtw
    PLUGIN_CODE Vlch
    VERSION ${PROJECT_VERSION}
    DESCRIPTION "Sample-playback instrument"
    BUNDLE_ID com.hartwynne.vellichordium
    FORMATS VST3 Standalone
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT TRUE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Instrument Sampler
    COPY_PLUGIN_AFTER_BUILD FALSE)

# PUBLIC, so that the wrappers compile with vl_juce's module configuration too. The
# editor's library brings createPluginFilter, whose processor shows the editor window.
target_link_libraries(Vellichordium
    PUBLIC vl_juce
    PRIVATE vl_ui_editor)

# The plug-in shows only its VST3 entry points; JUCE and our libraries stay private to
# it, so a host (or another plug-in) built on another JUCE never binds to ours.
target_link_options(Vellichordium_VST3 PRIVATE "LINKER:--exclude-libs,ALL")

# The standalone program starts our application object (vl_app) instead of JUCE's stock one.
target_compile_definitions(Vellichordium_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_link_libraries(Vellichordium_Standalone PRIVATE vl_app)
