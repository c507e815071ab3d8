#include "ui/browser/settings/VLPerInstrumentUserSettingsPanel.h"

#include "ui/browser/settings/VLAdvancedMPESettingsScreen.h"
#include "ui/browser/settings/VLMainMIDISettingsScreen.h"
#include "ui/browser/settings/VLSettingsTabIcons.h"
#include "ui/browser/settings/VLVelocitySettingsScreen.h"

namespace
{
constexpr int tabRadioGroup = 1;
constexpr int tabOffset = 10, pageGap = 5, pageMargin = 15;
} // namespace

VLPerInstrumentUserSettingsPanel::VLPerInstrumentUserSettingsPanel (VLAudioProcessor& processorToUse, VLModal* dialog)
    : processor (processorToUse),
      hostingDialog (dialog)
{
    for (const auto* name : { "Main", "Velocity", "MPE" })
        addTab (name);
}

VLPerInstrumentUserSettingsPanel::~VLPerInstrumentUserSettingsPanel()
{
    page = nullptr;
}

void VLPerInstrumentUserSettingsPanel::addTab (const juce::String& name)
{
    auto* button = tabButtons.add (new juce::DrawableButton (name, juce::DrawableButton::ImageAboveTextLabel));
    button->setRadioGroupId (tabRadioGroup);
    button->setClickingTogglesState (true);
    button->setWantsKeyboardFocus (false);
    button->setColour (juce::DrawableButton::textColourId, juce::Colours::white.withAlpha (0.6f));
    button->setColour (juce::DrawableButton::textColourOnId, juce::Colours::white);
    button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::white.withAlpha (0.15f));

    if (const auto icon = makeSettingsTabIcon (name))
        button->setImages (icon.get());

    button->onClick = [this]
    {
        for (auto* tab : tabButtons)
        {
            if (tab->getToggleState())
            {
                if (tab->getName() != currentTab)
                    showTab (tab->getName());

                return;
            }
        }
    };
    addAndMakeVisible (button);

    // The first tab shows; later ones find a page there.
    if (page == nullptr)
        showTab (name);
}

std::unique_ptr<juce::Component> VLPerInstrumentUserSettingsPanel::createPage (const juce::String& name)
{
    if (name == "Main")
        return std::make_unique<VLMainMIDISettingsScreen> (processor);

    if (name == "Velocity")
        return std::make_unique<VLVelocitySettingsScreen> (processor);

    if (name == "MPE")
        return std::make_unique<VLAdvancedMPESettingsScreen> (processor, hostingDialog);

    return nullptr;
}

void VLPerInstrumentUserSettingsPanel::showTab (const juce::String& name)
{
    // The old page goes before the new one is built: two pages never edit the same values.
    page = nullptr;
    currentTab = name;
    page = createPage (name);

    if (page != nullptr)
    {
        addAndMakeVisible (*page);
        page->toBack();
    }

    resized();

    if (auto* button = getTabButton (name))
        button->setToggleState (true, juce::dontSendNotification);
}

juce::DrawableButton* VLPerInstrumentUserSettingsPanel::getTabButton (const juce::String& name) const
{
    for (auto* button : tabButtons)
        if (button->getName() == name)
            return button;

    return nullptr;
}

void VLPerInstrumentUserSettingsPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff808080));
    g.fillRect (tabSize, 0, 1, getHeight());
}

void VLPerInstrumentUserSettingsPanel::resized()
{
    for (int i = 0; i < tabButtons.size(); ++i)
        tabButtons[i]->setBounds (0, i * tabSize + tabOffset, tabSize, tabSize);

    if (page != nullptr)
        page->setBounds (tabSize + pageGap, 0, juce::jmax (0, juce::jmax (0, getWidth() - tabSize - pageGap) - pageMargin), getHeight());
}
