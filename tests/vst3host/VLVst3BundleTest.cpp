// What a host reads from the bundle before it makes an instance: the exported entry
// points, the factory's vendor and its one instrument class.

#include "VLPluginHost.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <pluginterfaces/base/ipluginbase.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

namespace
{
using vltest::PluginHost;

// Owns the handle from dlopen, so the library is closed on every way out of a test, including an
// assertion that returns early.
struct LoadedModule
{
    // RTLD_NOW resolves the library's functions at load, so a missing one fails here and not at a
    // later call. RTLD_LOCAL keeps its symbols out of the lookups of libraries loaded afterwards.
    explicit LoadedModule (const juce::File& library)
        : handle (dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL)) {}

    ~LoadedModule()
    {
        if (handle != nullptr)
            dlclose (handle);
    }

    // Null when the library does not export the name. The function type is not checked, so the
    // caller has to give the real signature.
    template <typename Function>
    Function* find (const char* name) const     { return reinterpret_cast<Function*> (dlsym (handle, name)); }

    void* handle;
};

TEST (Vst3Bundle, HasTheBundleLayoutOfALinuxVst3)
{
    const auto bundle = PluginHost::getBundle();

    EXPECT_EQ (bundle.getFileName(), "Vellichordium.vst3");
    EXPECT_TRUE (bundle.isDirectory());
    // getBundle climbs three folders from the library; this walks back down by name, which pins
    // the folder names that the climb ignores.
    EXPECT_EQ (PluginHost::getBundleLibrary(), bundle.getChildFile ("Contents/x86_64-linux/Vellichordium.so"));
    EXPECT_TRUE (PluginHost::getBundleLibrary().existsAsFile());
}

TEST (Vst3Bundle, ExportsTheModuleEntryPointsAndAFactoryOfOneInstrument)
{
    LoadedModule module (PluginHost::getBundleLibrary());
    ASSERT_NE (module.handle, nullptr) << dlerror();

    using GetFactory = Steinberg::IPluginFactory* PLUGIN_API();
    auto* moduleEntry = module.find<bool (void*)> ("ModuleEntry");
    auto* moduleExit = module.find<bool()> ("ModuleExit");
    auto* getFactory = module.find<GetFactory> ("GetPluginFactory");
    ASSERT_NE (moduleEntry, nullptr);
    ASSERT_NE (moduleExit, nullptr);
    ASSERT_NE (getFactory, nullptr);

    // Only the entry points are visible: JUCE and the instrument's code stay private.
    EXPECT_EQ (dlsym (module.handle, "createPluginFilter"), nullptr);

    // The module has to be entered before its factory is asked for; on Linux the entry point takes
    // the dlopen handle.
    ASSERT_TRUE (moduleEntry (module.handle));
    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    Steinberg::PFactoryInfo factoryInfo;
    ASSERT_EQ (factory->getFactoryInfo (&factoryInfo), Steinberg::kResultOk);
    EXPECT_STREQ (factoryInfo.vendor, "Hartwynne");

    int instrumentClasses = 0;

    for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
    {
        // A class id has 16 bytes; the codes compared below fill the last eight, from offset 8 on.
        Steinberg::PClassInfo info;
        ASSERT_EQ (factory->getClassInfo (i, &info), Steinberg::kResultOk);

        // Every class id carries the manufacturer code and the plug-in code.
        EXPECT_EQ (std::memcmp (info.cid + 8, "HrtwVlch", 8), 0) << info.name;

        // The factory may list classes of other categories, such as an edit controller, so only
        // the audio ones are counted.
        if (std::strcmp (info.category, "Audio Module Class") == 0)
        {
            ++instrumentClasses;
            EXPECT_STREQ (info.name, "Vellichordium");
        }
    }

    EXPECT_EQ (instrumentClasses, 1);
    // The factory's code lives in the module, so the reference is given back before the module
    // exits and the library closes.
    factory->release();
    EXPECT_TRUE (moduleExit());
}

TEST (Vst3Bundle, AHostScanFindsTheInstrumentWithItsMakerAndVersion)
{
    const auto description = PluginHost::describe();

    EXPECT_EQ (description.name, "Vellichordium");
    EXPECT_EQ (description.descriptiveName, "Vellichordium");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.manufacturerName, "Hartwynne");
    EXPECT_EQ (description.version, "1.23.5");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.category, "Instrument|Sampler");
    EXPECT_EQ (description.numInputChannels, 0);
    // Just the stereo main output counts here; the auxiliary outputs start disabled.
    EXPECT_EQ (description.numOutputChannels, 2);
}
} // namespace
