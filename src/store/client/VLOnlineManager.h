#pragma once

#include "foundation/presetsettings/VLOrderedListenerList.h"
#include "foundation/threads/TaskRunner.h"
#include "store/client/VLStoreAddresses.h"
#include "store/client/VLStoreProduct.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>

class VLAudioProcessor;
class VLDatabase;
class VLDownloadTask;
class VLLibraryInstallHost;
struct VLStoreChannel;
struct VLStoreRawReply;

/** The client of the maker's online store: account, catalog, downloads and the
    push-notification token. One exists per processor, which calls initialise at the end
    of its construction and prepareForShutdown first in its destruction.

    Every request runs on the client's one worker thread, one at a time in the order
    made; its reply is posted to the message thread, where the caller's callback and the
    listeners run. Everything but initialise is called on the message thread; the
    account fields, the product list and the listeners are only touched there. */
class VLOnlineManager : private juce::URL::DownloadTaskListener
{
public:
    /** Told on the message thread; each call has an empty default. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void userLoggedIn() {}
        virtual void loginFailed (const juce::String& /*message*/) {}
        virtual void userLoggedOut() {}
        virtual void productListUpdated() {}
        virtual void productListDownloadFailed (const juce::String& /*error*/) {}
        virtual void downloadProgressChanged (const juce::String& /*productId*/, double /*progress*/) {}
        virtual void downloadFinished (bool /*success*/, const juce::String& /*productId*/, const juce::String& /*errorMessage*/) {}
    };

    /** The answer to one request: success, status code, body, error text (ready to show)
        and the response headers. Called once, on the message thread. */
    using ResponseCallback = std::function<void (bool success, int statusCode, juce::String body,
                                                 juce::String errorMessage, juce::StringPairArray responseHeaders)>;

    /** Thrown and caught only inside the download and installation of a library. */
    class DownloadHandlingError : public std::exception
    {
    public:
        explicit DownloadHandlingError (const juce::String& messageToUse)
            : message (messageToUse), utf8 (messageToUse.toStdString()) {}

        const juce::String& getMessage() const noexcept { return message; }
        const char* what() const noexcept override      { return utf8.c_str(); }

    private:
        juce::String message;
        std::string utf8;
    };

    /** The clock of the catalog's one-hour rule: milliseconds since 1970. */
    using Clock = std::function<juce::int64()>;

    /** The database holds the mirror of the product list; it outlives the client. */
    VLOnlineManager (VLAudioProcessor& owner, VLDatabase& database);
    ~VLOnlineManager();

    /** Called once at the end of the processor's construction. */
    void initialise (VLAudioProcessor& processor);

    /** Re-establishes the stored login; the processor calls it once, some seconds after start-up. */
    void restoreLoginSession();

    /** Registers a push-notification device token with the store service. */
    void registerDeviceToken (const juce::String& token);

    /** Lets go of the processor and stops answering: from now on no callback and no
        notification is delivered, and the request in flight is cancelled. Called first
        when the processor goes. */
    void prepareForShutdown();

    bool isLoggedIn() const noexcept                { return loggedIn; }
    juce::String getLoginEmail() const              { return loginEmail; }
    juce::String getAccessToken() const             { return accessToken; }

    /** Forgets the login and tells the listeners. */
    void logout();

    /** Fetches the catalog and then the purchased products, unless a catalog reply was
        handled less than an hour ago. Holds the named lock "refresh-catalog". */
    void refreshCatalog();

    /** Asks for the catalog; its reply is merged into the product list, which is then
        mirrored into the database and announced (productListUpdated), or
        productListDownloadFailed tells why not. */
    void fetchProductCatalog();

    /** Asks for the signed-in user's purchases; the reply sets the products' purchased
        flags, pre-fetches their covers and announces the list afterwards. */
    void fetchPurchasedProducts();

    /** Product list operations, on the message thread; see VLOnlineManagerProducts.cpp. */
    void mergeCatalogIntoProductList (const juce::Array<juce::var>& catalog);
    void removeProductsMissingFromCatalog (const juce::Array<juce::var>& catalog);
    void syncProductsToDatabase();
    void applyPurchasedProducts (const juce::Array<juce::var>& purchases);

    /** Reads one product's versions and installed libraries again from the database;
        a product whose row has gone leaves the list. */
    void fetchLibraryDetails (int productId);

    /** Listeners are told first added first; one added while they are told is told from
        the next notification on. */
    void addListener (Listener* listener)           { listeners.add (listener); }
    void removeListener (Listener* listener)        { listeners.remove (listener); }

    const juce::Array<std::shared_ptr<VLStoreProduct>>& getProducts() const noexcept { return products; }

    /** The first product whose id is exactly this one (letter case counts), or null. */
    std::shared_ptr<VLStoreProduct> getProductById (const juce::String& id) const;

    /** The address of a store endpoint: the base address with the path ("/...") appended. */
    juce::URL makeStoreUrl (const juce::String& endpointPath) const;

    /** The hourly request key "k" that the download-address and push-token requests send. */
    juce::String makeDownloadKey() const;

    /** The address of a page of the maker's web site. */
    juce::URL makeWebSiteUrl (const juce::String& path) const;

    /** Sends one request in the background. The URL's parameters go form-encoded in the
        body of a POST, in the query of a GET. A request that needs a token while none is
        held is answered at once, before this returns, and nothing is sent. An
        authenticated request answered 401 refreshes the token instead, and the callback
        gets the refresh's outcome. */
    void makeRequest (const juce::URL& url, bool post, bool requiresAuthentication, ResponseCallback callback);

    /** Asks the store for a new token for the one held; the callback gets the refresh
        reply's outcome (at once when no token is held). A refused refresh ends the login
        in memory. */
    void refreshToken (ResponseCallback callback);

    bool isShuttingDown() const noexcept;

    /** The worker the store's requests run on; the store views load cover pictures on it. */
    TaskRunner& getTaskRunner() noexcept            { return taskRunner; }
    VLAudioProcessor* getProcessor() const noexcept { return owner; }

private:
    /** The writes of syncProductsToDatabase, inside its write batch. */
    void writeProductRows();
    void sendRequest (const juce::URL& url, bool post, bool requiresAuthentication, bool refreshOnUnauthorised,
                      ResponseCallback callback);
    void deliverResponse (const VLStoreRawReply& reply, bool requiresAuthentication, bool refreshOnUnauthorised,
                          const ResponseCallback& callback);
    void handleRefreshResponse (bool success, int statusCode, const juce::String& body, const juce::String& errorMessage,
                                const juce::StringPairArray& headers, const ResponseCallback& callback);

    /** Reads a token reply; when it is usable the token, its expiry and the logged-in
        flag are taken from it. False with the reason in error otherwise. */
    bool parseTokenResponse (const juce::String& body, juce::String& error);

    /** Fills the empty list from the database's products; inside initialise. */
    void buildProductListFromDatabase();

    void handleProductCatalogResponse (bool success, int statusCode, const juce::String& body,
                                       const juce::String& errorMessage, const juce::StringPairArray& headers);
    void handlePurchasedProductsResponse (bool success, int statusCode, const juce::String& body,
                                          const juce::String& errorMessage, const juce::StringPairArray& headers);

    /** A present "X-User-Logged-In" other than exactly "true" ends the login. */
    void applyLoggedInHeader (const juce::StringPairArray& headers);

    /** Queues, behind the jobs already queued, the job that posts productListUpdated. */
    void queueProductListUpdated();

    /** Queues the download of this cover into the cache, unless it is there already. */
    void queueThumbnailPrefetch (const VLStoreProduct& product);

    VLOrderedListenerList<Listener> listeners { VLOrderedListenerList<Listener>::AddedDuringCall::fromNextCall };
    std::atomic<VLAudioProcessor*> owner;

    // Shared with the request jobs and the posted replies, which may outlive the client.
    const std::shared_ptr<VLStoreChannel> channel;
    const VLStoreAddresses addresses;
    VLDatabase& database;
    Clock clock { [] { return juce::Time::currentTimeMillis(); } };

    juce::String accessToken;
    bool loggedIn = false;
    juce::String loginEmail;
    juce::int64 tokenExpiry = 0;            // ms since 1970, local clock; 0 when none is held
    juce::int64 lastCatalogFetch = 0;       // ms since 1970 of the last handled catalog reply; 0 never
    juce::Array<std::shared_ptr<VLStoreProduct>> products;

    //==============================================================================
    // Library downloads and their installation (store/download/).
public:
    /** Asks the store for the product's download address, then downloads, unpacks,
        installs and registers its library; an update also removes the older versions.
        Listeners get downloadProgressChanged, then exactly one downloadFinished. */
    void requestDownloadUrl (const juce::String& productId, bool isUpdate);

    /** Ends the product's downloads that are under way, deletes what they wrote and tells
        the listeners downloadFinished (false, productId, "The download was cancelled.")
        once for each. */
    void cancelDownload (const juce::String& productId);

    /** The sample-library folder and the unpacker; the processor's file manager. */
    void setLibraryInstallHost (VLLibraryInstallHost* host) noexcept { installHost = host; }

    struct DownloadRecord;

private:
    void handleDownloadUrlResponse (juce::uint32 serial, const juce::String& productId, bool isUpdate, bool success,
                                    int statusCode, const juce::String& body, const juce::String& errorMessage);
    void startDownload (const juce::String& productId, bool isUpdate, const juce::URL& source);
    void progress (juce::URL::DownloadTask* task, juce::int64 bytesDownloaded, juce::int64 totalLength) override;
    void finished (juce::URL::DownloadTask* task, bool success) override;
    void handleDownloadFinished (juce::URL::DownloadTask* task, bool success);
    void notifyDownloadFinished (bool success, const juce::String& productId, const juce::String& errorMessage);
    /** Destroys the record (its task first) and deletes its temporary folder; never under downloadLock. */
    void discardDownload (std::unique_ptr<DownloadRecord> record);

    void installDownloadedLibrary (const juce::File& archive, const juce::String& title, const juce::String& productId,
                                   int& count, const juce::String& installationDirectory);
    void unzipToTempDirectory (const juce::File& archive, const juce::String& title, const juce::String& productId,
                               const VLVersionNumber& version, int& count, int depth, const juce::String& installationDirectory);
    void moveIntoInstallationDirectory (const juce::File& folder, const juce::String& title, const juce::String& productId,
                                        const VLVersionNumber& version, int& count, int depth,
                                        const juce::String& installationDirectory);
    /** Unpacks into a new "tmpDir" beside the archive and deletes the archive; returns the folder. */
    juce::File unpackNextToArchive (const juce::File& archive);
    void registerInstalledLibrary (const juce::File& folder, const juce::String& title, const juce::String& productId,
                                   const VLVersionNumber& version);
    void removeOutdatedLibraries (const juce::String& productId, const VLVersionNumber& version);

    juce::OwnedArray<DownloadRecord> downloads;     // in the order started
    juce::CriticalSection downloadLock;             // guards downloads; nothing is destroyed while it is held
    juce::Array<std::pair<juce::uint32, juce::String>> awaitedDownloadUrls;   // serial, product id
    juce::uint32 lastDownloadSerial = 0;
    VLLibraryInstallHost* installHost = nullptr;
    /** Of the installation being handled: each bundle made (first) and the name it was meant to have. */
    juce::Array<std::pair<juce::File, juce::File>> bundlesInstalled;

    // The store's requests run here, one at a time; it starts with its first job.
    // Declared last, so it stops before anything its jobs might reach goes.
    TaskRunner taskRunner { "OnlineManager TaskRunner" };

    friend struct VLOnlineManagerTestAccess;

    JUCE_DECLARE_NON_COPYABLE (VLOnlineManager)
};
