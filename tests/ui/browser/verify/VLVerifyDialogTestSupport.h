#pragma once

// A preset with a missing sample, loaded and checked through a real file manager, and an
// overlay over a stand-in editor to show the dialogs of that check in.

#include "processor/loading/VLLoadingRoadSupport.h"
#include "ui/shell/lookandfeel/VLLookAndFeel.h"
#include "ui/shell/modals/VLModalManager.h"

#include "VLUITestSupport.h"

namespace vltest
{
class VerifyDialogTest : public LoadingRoadTest
{
protected:
    VerifyDialogTest()
    {
        editor.addChildComponent (overlay);
        editor.setSize (812, 375);
        overlay.setBounds (editor.getLocalBounds());
    }

    /** Loads a preset whose one sample is missing and lets the file manager's own check of
        it run, so that what a dialog's buttons check afterwards is theirs alone. */
    void loadWithMissingSample (int origin, bool libraryMissing, const juce::String& rootAttributes = {})
    {
        ASSERT_TRUE (load (writePreset ("Lost", { "gone.wav" }, rootAttributes), origin));
        ASSERT_TRUE (waitUntilSettled());
        progress.libraryMissing = libraryMissing;

        for (int tick = 0; tick < 3; ++tick)
            fileManager.timerCallback();
    }

    /** How many of the headless delegate's two answers to missing samples were written. */
    static int countMissingSampleDialogs (const LogCapture& log)
    {
        return log.count ("[Missing Library] Modal displayed") + log.count ("[Sample Loading] Modal shown");
    }

    VLLookAndFeel lookAndFeel;
    ui::ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
    juce::Component editor;      // what the overlay covers, as in the editor window
    VLModalManager overlay;
};
} // namespace vltest
