#pragma once

#include "store/client/VLOnlineManager.h"
#include "ui/shell/modals/VLModal.h"
#include "ui/shell/widgets/VLLabel.h"
#include "ui/store/detail/VLStoreLibraryScreen.h"

#include <memory>

class VLAudioProcessor;

/** The dialog a click on a store tile opens (550 x 300): the product's cover, publisher,
    title and descriptions, one action button worded by the product's state (its price,
    "GET", "DOWNLOAD", "LOAD" or "UPDATE TO v..."), a progress bar in the button's place
    while this dialog's download runs, and a "more" menu with the same actions plus
    revealing and deleting the installed library. Downloads go through the store client,
    loading and deleting through the file manager. Message thread only. */
class VLSampleStoreLibraryDetailModal : public VLModal,
                                        public juce::Button::Listener,
                                        public VLOnlineManager::Listener
{
    // 0 to 1, shown by the bar, which reads it as it is built: declared before the bar.
    double progress = 0.0;

public:
    /** The screen may be null, and may go while the dialog stays. */
    VLSampleStoreLibraryDetailModal (VLAudioProcessor& processor, VLStoreLibraryScreen* libraryScreen,
                                     std::shared_ptr<VLStoreProduct> product);
    ~VLSampleStoreLibraryDetailModal() override;

    /** The action button's caption for the product's state now. */
    void updateButtons();

    /** Asks the store client for the product's download; the progress bar replaces the
        action button and outside clicks no longer close the dialog until it ends. */
    void startDownload (bool isUpdate);

    /** Back to the main view, the product's library opened, the dialog closed. */
    void loadLibrary();

    /** What a chosen item of the "more" menu does (VLStoreMenuItem ids; 0 nothing). */
    void menuItemChosen (int itemId);

    bool isDownloading() const noexcept             { return downloading; }
    double getProgress() const noexcept             { return progress; }
    const std::shared_ptr<VLStoreProduct>& getProduct() const noexcept { return product; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void modalDismissed() override;

    void buttonClicked (juce::Button*) override;
    void downloadProgressChanged (const juce::String& productId, double value) override;
    void downloadFinished (bool success, const juce::String& productId, const juce::String& errorMessage) override;

    static constexpr const char* purchaseMessage = "This product can be purchased via the Tarnwick website.";
    static constexpr const char* deleteQuestion = "Are you sure you want to\ndelete this sample library?";
    static constexpr const char* loadedLibraryMessage = "You can't delete the currently loaded library.";

    juce::ImageButton closeButton;
    juce::ImageComponent cover;
    VLLabel titleLabel;
    VLLabel publisherLabel;
    VLLabel shortDescriptionLabel;
    juce::TextEditor descriptionBox;
    juce::TextButton actionButton;
    juce::ProgressBar progressBar { progress };
    juce::ImageButton menuButton;

private:
    /** The cover at once when it is in memory, else loaded on the store client's worker and
        shown when it arrives. */
    void loadCover();
    void showCover (const juce::Image& picture);

    /** Downloads (a first one or an update) once a library folder is chosen and the user
        is logged in; otherwise the dialog that settles the missing one opens instead. */
    void downloadAfterChecks (bool isUpdate);
    void showLibraryLocationDialog (int libraryLocationStatus);
    void showLoginDialog();
    void showPurchaseMessage();
    void openProductPage() const;
    void revealLibrary() const;
    void askToDeleteLibrary();
    void deleteLibrary();
    void showMenu();
    void refreshStoreTile() const;
    void showDownloadState (bool isDownloading);

    VLAudioProcessor& processor;
    VLOnlineManager& onlineManager;
    juce::WeakReference<VLStoreLibraryScreen> libraryScreen;
    std::shared_ptr<VLStoreProduct> product;

    bool downloading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSampleStoreLibraryDetailModal)
};
