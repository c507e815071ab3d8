#pragma once

#include "ui/shell/modals/VLModalManager.h"

#include "../VLShellTestFixture.h"

#include <functional>
#include <vector>

/** A dialog that writes what happens to it into a shared log. */
struct SpyModal : public VLModal
{
    SpyModal (const juce::String& nameToUse, std::vector<juce::String>& logToUse, juce::Colour fill = juce::Colours::steelblue)
        : name (nameToUse), log (logToUse), colour (fill)
    {
    }

    void modalShown() override      { log.push_back ("shown " + name); }

    void modalDismissed() override
    {
        log.push_back ("dismissed " + name);

        if (onDismissed)
            onDismissed();
    }

    void paint (juce::Graphics& g) override { g.fillAll (colour); }

    juce::String name;
    std::vector<juce::String>& log;
    juce::Colour colour;
    std::function<void()> onDismissed;
};

/** Stands in for the editor: a patterned area the overlay covers completely. */
struct EditorStandIn : public juce::Component
{
    explicit EditorStandIn (int width = 812, int height = 500)
    {
        addChildComponent (manager);
        setSize (width, height);
    }

    void resized() override { manager.setBounds (getLocalBounds()); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (background);
        g.setColour (juce::Colour (0xff4a5d73));
        for (int x = 0; x < getWidth(); x += 40)
            g.fillRect (x, 0, 20, getHeight());
    }

    static constexpr juce::uint32 backgroundArgb = 0xff8aa0b8;
    const juce::Colour background { backgroundArgb };
    VLModalManager manager;
};

/** Every dialog test draws through the program's look and feel inside an editor stand-in. */
class VLModalTest : public VLShellTest
{
protected:
    std::vector<juce::String> log;

    std::shared_ptr<SpyModal> spy (const juce::String& name, juce::Colour colour = juce::Colours::steelblue)
    {
        return std::make_shared<SpyModal> (name, log, colour);
    }

    static std::vector<VLModal*> shown (const VLModalManager& manager) { return manager.getShownModals(); }
};
