#include "ui/browser/settings/VLSettingsTabPanel.h"

#include "ui/browser/settings/VLSettingsTabIcons.h"
#include "ui/shell/modals/VLModal.h"

namespace
{
constexpr int tabRadioGroup = 1;
constexpr int pageGap = 5;
} // namespace

VLSettingsTabPanel::VLSettingsTabPanel (VLModal* dialog, Placement placementToUse)
    : hostingDialog (dialog),
      placement (placementToUse)
{
}

VLSettingsTabPanel::~VLSettingsTabPanel()
{
    // The page goes first: it may still use the processor or the dialog as it goes.
    page = nullptr;
}

void VLSettingsTabPanel::addTab (const juce::String& name)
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

    // The buttons form a radio group, so the one that is on is the one clicked.
    button->onClick = [this] { showTabOfButtonThatIsOn(); };
    addAndMakeVisible (button);
    resized();

    // The first tab shows; later ones find a page there.
    if (page == nullptr)
        showTab (name);
}

void VLSettingsTabPanel::showTabOfButtonThatIsOn()
{
    for (auto* tab : tabButtons)
    {
        if (tab->getToggleState())
        {
            showTab (tab->getName());
            return;
        }
    }
}

void VLSettingsTabPanel::showTab (const juce::String& name)
{
    if (name == currentTab)
        return;

    // The old page goes before the new one is built: two pages never edit the same values.
    currentTab = name;
    page = nullptr;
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

juce::DrawableButton* VLSettingsTabPanel::getTabButton (const juce::String& name) const
{
    for (auto* button : tabButtons)
        if (button->getName() == name)
            return button;

    return nullptr;
}

VLModalManager* VLSettingsTabPanel::getModalManager() const noexcept
{
    return hostingDialog != nullptr ? hostingDialog->manager : nullptr;
}

void VLSettingsTabPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff808080));
    g.fillRect (tabSize + placement.separatorOffset, 0, 1, getHeight());
}

void VLSettingsTabPanel::resized()
{
    for (int i = 0; i < tabButtons.size(); ++i)
        tabButtons[i]->setBounds (0, i * tabSize + placement.firstTabOffset, tabSize, tabSize);

    if (page != nullptr)
        page->setBounds (tabSize + pageGap, 0,
                         juce::jmax (0, juce::jmax (0, getWidth() - tabSize - pageGap) - placement.pageEndMargin), getHeight());
}
