#pragma once

#include "foundation/library/VLVersionNumber.h"
#include "store/client/VLOnlineManager.h"
#include "store/download/VLDownloadTask.h"

#include <memory>

/** One library download, from its address's arrival until it has been handled. What the
    installation needs of the product is taken when the download starts, so a download
    that ends after its product has left the list still installs and registers. */
struct VLOnlineManager::DownloadRecord
{
    juce::File libraryFile;     // the library folder's child named like the download; only quoted, never deleted
    juce::String productId;
    juce::File target;          // the ".zip" the download is written to, inside workFolder
    std::unique_ptr<VLDownloadTask> task;
    bool isUpdate = false;

    juce::String title;
    VLVersionNumber version;
    juce::String installationDirectory;
    bool preserveArchiveHierarchy = false;

    /** A recorded "temp_" folder holding the target and every unpacking folder, so that
        a crash leaves nothing the start-up clean-up does not remove. */
    juce::File workFolder;
    juce::uint32 serial = 0;    // tells a reused task address from the task a post was made for

    ~DownloadRecord()
    {
        // The thread ends first, so nothing of it outlives the record.
        task.reset();
    }
};
