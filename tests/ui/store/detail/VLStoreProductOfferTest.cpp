/*
 * Checks what the store offers for a product in each state, and how the detail dialog presents it.
 * The caption, action and menu are first asked of the free functions and compared with a table;
 * the dialog is then shown for the same product to see that its button and cover agree. A second
 * test fixes the dialog's layout and texts in its idle state.
 */
#include "ui/store/detail/VLStoreProductOffer.h"

#include "VLStoreDetailTest.h"

using namespace vltest::ui;

namespace
{
// Flattens the menu into lines of id and text, with "-" for a separator, so that one comparison
// covers ids, texts and order. An item with id 7 and text "Buy Product..." becomes "7 Buy
// Product...".
juce::StringArray menuOf (const VLStoreProduct& product)
{
    juce::StringArray items;
    const auto menu = makeStoreProductMenu (product);

    // The iterator stands before the first item, so next() has to run before getItem().
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().isSeparator ? juce::String ("-") : juce::String (it.getItem().itemID) + " " + it.getItem().text);

    return items;
}

/** A cover picture as the store's cache would hand it over: a dark square with a pale ring. */
juce::Image makeCover()
{
    juce::Image cover (juce::Image::ARGB, 240, 240, true);
    juce::Graphics g (cover);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff27414f), 0, 0, juce::Colour (0xff6d8a96), 240, 240, false));
    g.fillAll();
    g.setColour (juce::Colour (0xffe8e2d0));
    // The box of 140 starting at 50 is centred on (120, 120), the middle of the picture. The line
    // is 12 thick, so the ring reaches from 44 to 196.
    g.drawEllipse (50, 50, 140, 140, 12);
    return cover;
}
} // namespace

TEST_F (VLStoreDetailTest, EachStateHasItsCaptionActionAndMenu)
{
    using Action = VLStoreAction;
    const juce::StringArray installedMenu { "3 Load Sample Library...", "5 Reveal in Explorer", "-", "1 Delete Sample Library..." };

    // The version decides between updating and loading: 1.0.0 on disk against 1.0.1 in the store
    // gives "UPDATE TO v1.0.1", while 1.0.1 against 1.0.1 gives "LOAD".
    const struct
    {
        Kind kind;
        const char* screenshot;
        const char* caption;
        Action action;
        juce::StringArray menu;
    } cases[] = {
        { Kind::priced, "priced", "$9.99", Action::purchaseOnWebSite, { "7 Buy Product...", "2 Go to Website Listing" } },
        { Kind::free, "get", "GET", Action::download, { "7 Buy Product...", "2 Go to Website Listing" } },
        { Kind::purchased, "download", "DOWNLOAD", Action::download, { "7 Download Sample Library..." } },
        { Kind::installed, "load", "LOAD", Action::load, installedMenu },
        { Kind::updatable, "update", "UPDATE TO v1.0.1", Action::download,
          { "6 Update to v1.0.1", "3 Load Sample Library...", "5 Reveal in Explorer", "-", "1 Delete Sample Library..." } },
        // An installed 0.x is never offered an update.
        { Kind::installedPreRelease, "load-pre-release", "LOAD", Action::load, installedMenu },
        // Installed but not owned (logged out, say): it reads "LOAD" but is sold.
        { Kind::installedNotOwned, "load-not-owned", "LOAD", Action::purchaseOnWebSite, installedMenu },
    };

    for (const auto& c : cases)
    {
        const auto product = makeProduct (c.kind);
        // Set before the dialog is made, so that it finds the cover when it is shown.
        product->thumbnailImage = makeCover();
        EXPECT_EQ (getStoreActionCaption (*product), c.caption) << c.screenshot;
        EXPECT_EQ (getStoreAction (*product), c.action) << c.screenshot;
        EXPECT_EQ (menuOf (*product), c.menu) << c.screenshot;

        auto dialog = show (product);
        EXPECT_EQ (dialog->actionButton.getButtonText(), c.caption) << c.screenshot;
        EXPECT_TRUE (dialog->actionButton.isVisible()) << c.screenshot;
        // Images compare equal only when they share the same pixel data, so a copy with identical
        // pixels would fail here.
        EXPECT_EQ (dialog->cover.getImage(), product->thumbnailImage) << c.screenshot;
        saveScreenshot (editor, "store-detail", juce::String ("detail-") + c.screenshot);
        // Clears the overlay, so the next screenshot shows its own dialog alone.
        editor.manager.dismissAll();
    }
}

TEST_F (VLStoreDetailTest, TheDialogIsLaidOutInColumnsUnderItsTopRow)
{
    auto dialog = show (makeProduct (Kind::free));

    // These bounds are relative to the overlay; those of the parts below are relative to the
    // dialog.
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (131, 100, 550, 300));
    EXPECT_EQ (dialog->closeButton.getBounds(), juce::Rectangle<int> (10, 10, 46, 36));
    EXPECT_EQ (dialog->menuButton.getBounds(), juce::Rectangle<int> (494, 10, 46, 36));
    // With a margin of 10, the cover takes x 10 to 270 and the right column 280 to 540, which
    // leaves a gap of 10 between them.
    EXPECT_EQ (dialog->cover.getBounds(), juce::Rectangle<int> (10, 46, 260, 244));
    EXPECT_EQ (dialog->publisherLabel.getBounds(), juce::Rectangle<int> (280, 46, 260, 16));
    EXPECT_EQ (dialog->titleLabel.getBounds(), juce::Rectangle<int> (280, 62, 260, 30));
    // The title ends at 92, so a gap of 5 precedes this text. It ends at 147, and gaps of 15 set
    // off the button (162 to 198) and the description, which ends at 290, 10 above the lower edge.
    EXPECT_EQ (dialog->shortDescriptionLabel.getBounds(), juce::Rectangle<int> (280, 97, 260, 50));
    EXPECT_EQ (dialog->actionButton.getBounds(), juce::Rectangle<int> (280, 162, 260, 36));
    EXPECT_EQ (dialog->descriptionBox.getBounds(), juce::Rectangle<int> (280, 213, 260, 77));
    EXPECT_TRUE (dialog->progressBar.getBounds().isEmpty()) << "no size until a download runs";

    EXPECT_EQ (dialog->titleLabel.getText(), "Glass Harp");
    EXPECT_EQ (dialog->publisherLabel.getText(), "Quillon Audio");
    EXPECT_EQ (dialog->shortDescriptionLabel.getText(), "Rubbed wine glasses, sampled in a stone chapel.");
    EXPECT_EQ (dialog->descriptionBox.getText(), "Forty glasses tuned by water level, recorded close and far.");
    EXPECT_TRUE (dialog->descriptionBox.isReadOnly());
    EXPECT_TRUE (dialog->dismissesOnOutsideClick());

    // A product without a cover shows an empty cover area.
    EXPECT_FALSE (dialog->cover.getImage().isValid());
}
