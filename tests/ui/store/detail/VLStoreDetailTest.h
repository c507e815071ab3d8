#pragma once

#include "processor/core/VLAudioProcessor.h"
#include "ui/store/detail/VLSampleStoreLibraryDetailModal.h"
#include "ui/store/detail/VLStoreLibraryScreen.h"

#include "store/VLStoreClientTest.h"
#include "ui/shell/modals/VLModalTestSupport.h"

#include <memory>

/** Stands in for the library screen: writes down what the dialog asks of it. */
struct RecordingLibraryScreen : public VLStoreLibraryScreen
{
    void showMainView() override                                { calls.add ("showMainView"); }
    void refreshStoreTile (const juce::String& productId) override { calls.add ("refreshStoreTile " + productId); }

    juce::StringArray calls;
};

/** A store product in each state the detail dialog tells apart, a library folder of the
    test's own (status 0), a store at a loopback server that never answers the request for
    product 7's download address (so a download, once started, stays under way) and an
    editor stand-in whose overlay shows the dialog. */
class VLStoreDetailTest : public VLModalTest
{
protected:
    enum class Kind { priced, free, purchased, installed, updatable, installedPreRelease, installedNotOwned };

    void SetUp() override
    {
        vltest::LoopbackStoreServer::Reply silence;
        silence.delivery = vltest::LoopbackStoreServer::Delivery::stall;
        server.setRoute ("GET", downloadAddressPath, silence);

        library.createDirectory();
        processor.fileManager.sampleLibraryFolder = library;
        processor.fileManager.progress.sampleLibraryFolderStatus = 0;
    }

    /** Product "7" in that state; an installed one has the library folder "Seven.vlbundle" with a
        preset, and its rows in the processor's database. */
    std::shared_ptr<VLStoreProduct> makeProduct (Kind kind)
    {
        auto product = std::make_shared<VLStoreProduct>();
        product->id = "7";
        product->title = "Glass Harp";
        product->publisherName = "Quillon Audio";
        product->shortDescription = "Rubbed wine glasses, sampled in a stone chapel.";
        product->longDescription = "Forty glasses tuned by water level, recorded close and far.";
        product->url = "https://www.example.com/products/glass-harp";
        product->price = kind == Kind::free ? "$0.00" : "$9.99";
        product->purchased = kind != Kind::priced && kind != Kind::free && kind != Kind::installedNotOwned;
        product->version = VLVersionNumber::fromString (kind == Kind::installedPreRelease ? "1.0.0" : "1.0.1");

        const bool installed = kind == Kind::installed || kind == Kind::updatable || kind == Kind::installedPreRelease
                               || kind == Kind::installedNotOwned;

        if (installed)
        {
            product->downloadedVersion = VLVersionNumber::fromString (kind == Kind::updatable ? "1.0.0"
                                                                      : kind == Kind::installedPreRelease ? "0.9.0" : "1.0.1");
            product->sampleLibraries.add (installLibrary());
        }

        return product;
    }

    /** The library of product 7 on disk and in the database. */
    VLSampleLibraryRecord installLibrary()
    {
        auto& database = processor.database;
        database.addOrUpdateProduct (7, "Glass Harp", {}, {}, {}, {}, {}, -1.0f, {}, -1, 0, {}, {}, false, 0);

        const auto folder = library.getChildFile ("Seven.vlbundle");
        const auto preset = folder.getChildFile ("Main.vlpreset");
        folder.createDirectory();
        preset.replaceWithText ("<Vellichordium/>");

        const auto id = database.insertOrUpdateSampleLibraryRow ("Seven", juce::URL (folder), "7", {}, {}, {});
        database.addOrUpdatePreset ("Main", juce::URL (preset), id, "7", {});
        return database.getSampleLibrary (id);
    }

    /** The dialog for the product, shown on the overlay at 550 x 300 as the store shows it;
        shared with the test, so it can be looked at after it has closed. */
    std::shared_ptr<VLSampleStoreLibraryDetailModal> show (std::shared_ptr<VLStoreProduct> product)
    {
        auto dialog = std::make_shared<VLSampleStoreLibraryDetailModal> (processor, &screen, std::move (product));
        editor.manager.showModal (dialog, 550, 300, true);
        return dialog;
    }

    /** The address request is answered at once, so the client's one worker is free for the
        next; the download itself then sends its headers and nothing more. */
    void answerDownloadAddresses()
    {
        vltest::LoopbackStoreServer::Reply address;
        address.body = "{\"url\":\"" + server.address ("/files/silent.zip").toStdString() + "\"}";
        address.headers = { { "Content-Type", "application/json" } };
        server.setRoute ("GET", downloadAddressPath, address);

        vltest::LoopbackStoreServer::Reply silence;
        silence.delivery = vltest::LoopbackStoreServer::Delivery::headersThenSilence;
        silence.headers = { { "Content-Length", "100000" } };
        server.setRoute ("GET", "/files/silent.zip", silence);
    }

    static constexpr const char* downloadAddressPath = "/store/api/products/7/download-url";

    void logIn()    { VLOnlineManagerTestAccess::holdToken (processor.onlineManager, "token-abc"); }

    /** The dialogs on the overlay, bottom first. */
    std::vector<VLModal*> shownModals() const    { return shown (editor.manager); }

    template <typename Dialog>
    Dialog* topDialog() const
    {
        const auto modals = shownModals();
        return modals.empty() ? nullptr : dynamic_cast<Dialog*> (modals.back());
    }

    vltest::LoopbackStoreServer server;
    vltest::ScopedEnvironmentVariable storeBase { "VL_STORE_BASE_ADDRESS", server.address ("/store").toRawUTF8() };
    vltest::ScopedTempFolder temp;
    juce::File library { temp.getChildFile ("Sample Libraries") };
    VLAudioProcessor processor;
    RecordingLibraryScreen screen;
    EditorStandIn editor;
};
