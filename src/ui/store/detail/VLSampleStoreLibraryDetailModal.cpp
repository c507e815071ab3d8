/*
 * Shows one store product and carries out its actions: buying on the web, downloading, loading,
 * revealing and deleting. Clicks and menu choices are turned into actions by the product offer
 * functions, which read the shared product afresh each time. A download passes the folder and
 * login checks, then goes to the store client, whose listener calls bring progress and the end
 * back here. The downloading flag ties this together: it filters those calls, selects bar or
 * button in the layout and decides whether dismissal cancels. Code that changes the product must
 * refresh the caption and the store tile itself.
 */
#include "ui/store/detail/VLSampleStoreLibraryDetailModal.h"

#include "foundation/files/VLFileBrowser.h"
#include "foundation/files/VLWebPageOpener.h"
#include "foundation/library/VLLibraryInfoFile.h"
#include "foundation/logging/VLLogger.h"
#include "processor/core/VLAudioProcessor.h"
#include "store/catalog/VLLoadingPlaceholder.h"
#include "ui/shell/dialogs/VLLoginDialogSize.h"
#include "ui/shell/dialogs/VLSpecifySampleLibraryLocationModal.h"
#include "ui/shell/dialogs/VLYesNoModal.h"
#include "ui/shell/modals/VLModalManager.h"
#include "ui/store/account/VLLoginModal.h"
#include "ui/store/detail/VLStoreProductOffer.h"

#include <VLResources.h>

namespace
{

// One picture serves all three button states, told apart by opacity: 1.0 at rest, 0.7 under the
// mouse and 0.3 while pressed. The image cache can hand back an already decoded picture when the
// dialog is opened again.
void setPicture (juce::ImageButton& button, const void* data, int size)
{
    const auto picture = juce::ImageCache::getFromMemory (data, size);
    button.setImages (true, true, true, picture, 1.0f, {}, picture, 0.7f, {}, picture, 0.3f, {});
}

// The height and weight are set before applyFont. A minimum horizontal scale of 1.0 keeps JUCE
// from squeezing long text to fit. The colour is ARGB, so 0xff555555 is an opaque dark grey.
void setUpLabel (VLLabel& label, float fontHeight, juce::uint32 colour, const juce::String& text)
{
    label.setFixedFontHeight (fontHeight);
    label.setFontWeight (VLLabel::regular);
    label.applyFont();
    label.setMinimumHorizontalScale (1.0f);
    label.setJustificationType (juce::Justification::topLeft);
    label.setColour (juce::Label::textColourId, juce::Colour (colour));
    label.setText (text, juce::dontSendNotification);
}
} // namespace

// A null product is replaced by an empty one, so the other methods can dereference the product
// without a test. The product is shared with the caller, so changes made here, such as clearing
// its libraries after a deletion, are seen there too.
VLSampleStoreLibraryDetailModal::VLSampleStoreLibraryDetailModal (VLAudioProcessor& processorToUse,
                                                                  VLStoreLibraryScreen* screen,
                                                                  std::shared_ptr<VLStoreProduct> productToShow)
    : processor (processorToUse),
      onlineManager (processorToUse.onlineManager),
      libraryScreen (screen),
      product (productToShow != nullptr ? std::move (productToShow) : std::make_shared<VLStoreProduct>())
{
    setPicture (closeButton, VLResources::BackArrow_png, VLResources::BackArrow_pngSize);
    closeButton.setName ("closeButton");
    closeButton.addListener (this);
    addAndMakeVisible (closeButton);

    setPicture (menuButton, VLResources::MoreDots_png, VLResources::MoreDots_pngSize);
    menuButton.setName ("menuButton");
    menuButton.addListener (this);
    addAndMakeVisible (menuButton);

    addAndMakeVisible (cover);
    loadCover();

    setUpLabel (titleLabel, 26.0f, 0xff555555, product->title);
    setUpLabel (publisherLabel, 16.0f, 0xff808080, product->publisherName);
    setUpLabel (shortDescriptionLabel, 16.0f, 0xff808080, product->shortDescription);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (publisherLabel);
    addAndMakeVisible (shortDescriptionLabel);

    descriptionBox.setCaretVisible (false);
    descriptionBox.setReadOnly (true);
    descriptionBox.setMultiLine (true, true);
    descriptionBox.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    descriptionBox.setColour (juce::TextEditor::textColourId, juce::Colour (0xff555555));
    descriptionBox.setText (product->longDescription, false);
    addAndMakeVisible (descriptionBox);

    updateButtons();
    actionButton.addListener (this);
    addAndMakeVisible (actionButton);

    // From here on the client may call back; the caption and the views are already set up, and the
    // downloading flag is still false, so reports of other downloads are ignored.
    onlineManager.addListener (this);

    // Sized only while a download runs: the layout places the bar or the button, never both.
    addAndMakeVisible (progressBar);
}

VLSampleStoreLibraryDetailModal::~VLSampleStoreLibraryDetailModal()
{
    // The client holds a plain listener registration, so leaving it in place would let a later
    // report reach a destroyed dialog.
    onlineManager.removeListener (this);
}

//==============================================================================
void VLSampleStoreLibraryDetailModal::loadCover()
{
    auto& runner = onlineManager.getTaskRunner();
    const auto picture = product->getThumbnail (runner, nullptr);

    // JUCE compares images by their shared pixel data, so a copy of the placeholder still counts
    // as the placeholder and a real picture of the same size does not.
    if (picture != getLoadingPlaceholderImage())
    {
        showCover (picture);
        return;
    }

    // The picture is on its way, or there is none. The job loading it (this call's, or a
    // tile's started earlier) runs on the runner before this task, which then has the
    // message thread show whatever it found; the message thread never waits for it.
    const juce::Component::SafePointer<VLSampleStoreLibraryDetailModal> alive (this);

    runner.addTask ([alive]
    {
        juce::MessageManager::callAsync ([alive]
        {
            // The pointer is tested on the message thread, where the dialog also lives, so it
            // cannot vanish between the test and the call.
            if (alive != nullptr)
                alive->showCover (alive->product->getThumbnailImage());
        });
    });
}

void VLSampleStoreLibraryDetailModal::showCover (const juce::Image& picture)
{
    // The placeholder is the tiles'; a product without a picture shows an empty cover area.
    if (picture.isValid() && picture.getWidth() >= 1 && picture != getLoadingPlaceholderImage())
        cover.setImage (picture);
}

void VLSampleStoreLibraryDetailModal::updateButtons()
{
    // The caption is a snapshot of the product. It has to be set again after each change to the
    // product's libraries, as the download and delete paths do.
    actionButton.setButtonText (getStoreActionCaption (*product));
}

void VLSampleStoreLibraryDetailModal::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
    {
        closeThroughManager();
    }
    else if (button == &menuButton)
    {
        // The product is shared and may have changed since the dialog opened, so the caption is
        // brought up to date along with the menu, which is built from the same product.
        updateButtons();
        showMenu();
    }
    else if (button == &actionButton)
    {
        // The action is worked out from the product at the time of the click, not from the caption
        // on the button.
        switch (getStoreAction (*product))
        {
            case VLStoreAction::purchaseOnWebSite:  showPurchaseMessage(); break;
            case VLStoreAction::download:           downloadAfterChecks (product->isUpdateAvailable()); break;
            case VLStoreAction::load:               loadLibrary(); break;
        }
    }
}

void VLSampleStoreLibraryDetailModal::showMenu()
{
    const juce::Component::SafePointer<VLSampleStoreLibraryDetailModal> alive (this);

    // The menu returns at once and answers later, perhaps after the dialog has closed. JUCE
    // reports 0 when the menu is dismissed without a choice, which ends in the default case of
    // menuItemChosen.
    makeStoreProductMenu (*product).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                                                   [alive] (int itemId)
                                                   {
                                                       if (alive != nullptr)
                                                           alive->menuItemChosen (itemId);
                                                   });
}

void VLSampleStoreLibraryDetailModal::menuItemChosen (int itemId)
{
    switch (itemId)
    {
        case VLStoreMenuItem::deleteLibrary:    askToDeleteLibrary(); break;
        case VLStoreMenuItem::websiteListing:   openProductPage(); break;
        case VLStoreMenuItem::loadLibrary:      loadLibrary(); break;
        case VLStoreMenuItem::revealLibrary:    revealLibrary(); break;
        // The same checks as the action button: no update writes into a folder the user has not confirmed.
        case VLStoreMenuItem::update:           downloadAfterChecks (true); break;
        // The click is delivered asynchronously through buttonClicked, so this item does whatever
        // the button would do for the product at that moment.
        case VLStoreMenuItem::actionButton:     actionButton.triggerClick(); break;
        default:                                break;
    }
}

//==============================================================================
void VLSampleStoreLibraryDetailModal::downloadAfterChecks (bool isUpdate)
{
    // The menu stays open to use while a download runs; one download per dialog.
    if (downloading)
        return;

    // The folder comes before the login, and one click settles one thing. A logged-out user with a
    // non-zero folder status first gets the location dialog; a later click, with the folder
    // settled, gets the login dialog. Nothing in this method resumes the download afterwards.
    if (const auto status = processor.fileManager.progress.sampleLibraryFolderStatus; status != 0)
        showLibraryLocationDialog (status);
    else if (onlineManager.isLoggedIn())
        startDownload (isUpdate);
    else
        showLoginDialog();
}

void VLSampleStoreLibraryDetailModal::showLibraryLocationDialog (int libraryLocationStatus)
{
    // Without a manager there is nothing to show the dialog in, so the request ends here; the
    // login and delete dialogs follow the same rule.
    if (manager == nullptr)
        return;

    // The callback captures the processor and not this dialog, so it does not depend on the dialog
    // still being there when the user confirms a folder. The index rebuild is requested after the
    // new directory is set.
    auto* owner = &processor;
    auto setDirectory = [owner] (const juce::String& path, const juce::String& url)
    {
        owner->fileManager.setSampleLibraryDirectory (path, url);
        owner->database.rebuildSearchIndexAsync();
    };

    manager->showModal (std::make_shared<VLSpecifySampleLibraryLocationModal> (libraryLocationStatus, setDirectory, false),
                        320, 200, true);
}

void VLSampleStoreLibraryDetailModal::showLoginDialog()
{
    if (manager == nullptr)
        return;

    manager->showModal (std::make_shared<VLLoginModal> (processor, onlineManager, false), VLLoginDialogSize::width,
                        VLLoginDialogSize::heightFor (manager->getHeight()), true);
}

void VLSampleStoreLibraryDetailModal::startDownload (bool isUpdate)
{
    // The state changes first: the client may answer a request it cannot send before it returns.
    progress = 0.0;
    showDownloadState (true);
    // Comes last because an immediate failure calls downloadFinished from inside this call. With
    // the flag still false that report would be dropped, and setting the state afterwards would
    // leave a bar for a download that had already ended.
    onlineManager.requestDownloadUrl (product->id, isUpdate);
}

void VLSampleStoreLibraryDetailModal::showDownloadState (bool isDownloading)
{
    // The flag is set before resized runs, because the layout reads it to choose between bar and
    // button. Outside clicks are blocked for the same span, so a stray click cannot dismiss the
    // dialog and cancel the download.
    downloading = isDownloading;
    actionButton.setVisible (! isDownloading);
    progressBar.setVisible (isDownloading);
    dismissOnOutsideClick = ! isDownloading;
    resized();
    repaint();
}

void VLSampleStoreLibraryDetailModal::downloadProgressChanged (const juce::String& productId, double value)
{
    // The assignment is enough: the progress bar holds a reference to this value and polls it on
    // its own timer. The id test keeps another product's download from moving this bar.
    if (downloading && productId == product->id)
        progress = value;
}

void VLSampleStoreLibraryDetailModal::downloadFinished (bool success, const juce::String& productId,
                                                        const juce::String& errorMessage)
{
    // Only this dialog's own download: another product's, or one this dialog cancelled, changes nothing.
    if (! downloading || productId != product->id)
        return;

    // The flag is cleared before the outcome is handled. A successful download ends by closing the
    // dialog, and modalDismissed would otherwise see a running download and cancel it.
    showDownloadState (false);

    if (! success)
    {
        showMessage (errorMessage);
        return;
    }

    // The client takes the id as a number, so "1234" becomes 1234; text without leading digits
    // would become 0.
    onlineManager.fetchLibraryDetails (productId.getIntValue());
    updateButtons();
    // The tile is refreshed before loadLibrary, which leaves the library screen and drops the
    // reference to it. loadLibrary stays last because it may close this dialog.
    refreshStoreTile();
    loadLibrary();
}

void VLSampleStoreLibraryDetailModal::modalDismissed()
{
    // Only this product's download stops; the client tells every other view it ended.
    if (downloading)
    {
        // Cleared before the cancellation, so that if the client reports the end of the download
        // from inside the call, downloadFinished returns early and does not show an error or lay
        // out a dialog that is closing.
        downloading = false;
        onlineManager.cancelDownload (product->id);
    }
}

//==============================================================================
void VLSampleStoreLibraryDetailModal::loadLibrary()
{
    const juce::Component::SafePointer<VLSampleStoreLibraryDetailModal> alive (this);

    // The editor deletes the library screen here; the dialog does not reach it again.
    if (auto* screen = libraryScreen.get())
        screen->showMainView();

    libraryScreen = nullptr;

    if (alive == nullptr)
        return;

    processor.fileManager.loadProductLibrary (*product);

    // Loading a library may itself take the dialog down, so the pointer is tested again before the
    // close.
    if (alive != nullptr)
        closeThroughManager();
}

void VLSampleStoreLibraryDetailModal::refreshStoreTile() const
{
    // The weak reference gives null when no screen was passed in or the screen has been deleted;
    // there is then no tile to refresh.
    if (auto* screen = libraryScreen.get())
        screen->refreshStoreTile (product->id);
}

void VLSampleStoreLibraryDetailModal::showPurchaseMessage()
{
    showMessage (purchaseMessage);
    openProductPage();
}

void VLSampleStoreLibraryDetailModal::openProductPage() const
{
    // The address comes from the catalog: only a plain http or https page is opened, by the
    // opener's argument vector; anything that looks like shell text is refused outright.
    const auto& address = product->url;

    // The tests run from left to right, so an address with a quote, a backtick or "$(" never
    // reaches the opener. A refusal and a false result from the opener end in the same log entry.
    if (address.containsAnyOf ("`\"'") || address.contains ("$(") || ! openWebPage (juce::URL (address)))
        VLLogger::getInstance()->logError ("The page of store product " + product->id + " was not opened: \"" + address + "\"");
}

void VLSampleStoreLibraryDetailModal::revealLibrary() const
{
    // A product with several libraries is revealed by its first one; with none, or with one whose
    // URL is not a local file, nothing happens.
    if (product->sampleLibraries.isEmpty())
        return;

    const auto& url = product->sampleLibraries.getReference (0).fileUrl;

    if (! url.isLocalFile())
        return;

    // A plain folder opens itself; a library bundle or file is shown in the folder that holds it.
    const auto file = url.getLocalFile();

    // A plain folder opens directly, while a folder recognised as a sample library opens its
    // parent, as a single file does. A path that no longer exists matches neither branch and opens
    // nothing.
    if (file.isDirectory() && ! isSampleLibraryFolder (file))
        showFolderInFileBrowser (file);
    else if (file.exists())
        showFolderInFileBrowser (file.getParentDirectory());
}

//==============================================================================
void VLSampleStoreLibraryDetailModal::askToDeleteLibrary()
{
    if (manager == nullptr)
        return;

    const juce::Component::SafePointer<VLSampleStoreLibraryDetailModal> alive (this);

    // Built here rather than by the manager's showYesNo: a click outside may close this question.
    manager->showModal (std::make_shared<VLYesNoModal> (deleteQuestion, "Yes", "No",
                                                        [alive] (bool yes)
                                                        {
                                                            // The question can outlive the dialog, so the answer
                                                            // counts only if it is yes and the dialog still
                                                            // exists.
                                                            if (yes && alive != nullptr)
                                                                alive->deleteLibrary();
                                                        }),
                        300, 150, true);
}

void VLSampleStoreLibraryDetailModal::deleteLibrary()
{
    auto& fileManager = processor.fileManager;

    // The check comes before the disk is touched, so a library in use keeps its files and the user
    // is told why.
    if (fileManager.isLibraryOfProductLoaded (*product))
    {
        showMessage (loadedLibraryMessage);
        return;
    }

    // On failure the product keeps its list of libraries and therefore still counts as installed.
    if (! fileManager.deleteProductLibraries (*product))
        return;

    // An empty list is what marks a product as not installed, so it is cleared before the caption
    // and tile are refreshed. For a purchased product the caption then goes from "LOAD" to
    // "DOWNLOAD".
    product->sampleLibraries.clear();
    updateButtons();
    refreshStoreTile();
}

//==============================================================================
void VLSampleStoreLibraryDetailModal::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 10.0f);
}

void VLSampleStoreLibraryDetailModal::resized()
{
    using Item = juce::FlexItem;

    // The nested boxes are referenced by their items, not copied, so they must all live until
    // performLayout at the end. At 550 x 300 the inset leaves 530 x 280, and 244 of that height
    // remain under the top row. Cover and details get 260 each, with a gap of 10. The fixed rows
    // of the details use 167, which leaves 77 for the description.
    juce::FlexBox topRow;
    topRow.flexDirection = juce::FlexBox::Direction::row;
    topRow.items.add (Item (closeButton).withWidth (46.0f));
    topRow.items.add (Item().withFlex (1.0f));
    topRow.items.add (Item (menuButton).withWidth (46.0f));

    juce::FlexBox details;
    details.flexDirection = juce::FlexBox::Direction::column;
    details.items.add (Item (publisherLabel).withHeight (16.0f));
    details.items.add (Item (titleLabel).withHeight (30.0f).withMargin ({ 0, 0, 5, 0 }));
    details.items.add (Item (shortDescriptionLabel).withHeight (50.0f).withMargin ({ 0, 0, 15, 0 }));
    // The cast gives both branches the common type Component, which the conditional needs. The
    // view left out keeps its old bounds, but showDownloadState has hidden it.
    details.items.add (Item (downloading ? static_cast<juce::Component&> (progressBar) : actionButton)
                           .withHeight (36.0f).withMargin ({ 0, 0, 15, 0 }));
    details.items.add (Item (descriptionBox).withFlex (1.0f));

    juce::FlexBox mainRow;
    mainRow.flexDirection = juce::FlexBox::Direction::row;
    mainRow.items.add (Item (cover).withFlex (1.0f).withMargin ({ 0, 10, 0, 0 }));
    mainRow.items.add (Item (details).withFlex (1.0f));

    juce::FlexBox outer;
    outer.flexDirection = juce::FlexBox::Direction::column;
    outer.items.add (Item (topRow).withHeight (36.0f));
    outer.items.add (Item (mainRow).withFlex (1.0f));

    // The clamp keeps a dialog smaller than its margins from getting a negative size: a width of
    // 15 gives 0, not -5.
    outer.performLayout (juce::Rectangle<int> (10, 10, juce::jmax (0, getWidth() - 20), juce::jmax (0, getHeight() - 20)));
}
