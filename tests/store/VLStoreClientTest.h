/*
 * Gives store tests a complete processor whose client sends its requests to a local server. The
 * environment variables point the client at that server, routes set by a test decide the replies,
 * and the answers of requests made here gather in one collector. A separate access struct writes
 * client state directly, so a test can start from a held token or a known time without going
 * through a login.
 */
#pragma once

#include "processor/core/VLAudioProcessor.h"
#include "store/client/VLOnlineManager.h"

#include "support/VLLoopbackStoreServer.h"
#include "support/VLScopedEnvironmentVariable.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

/** What the tests set of a client directly: the account state comes from flows that
    have their own tests. */
struct VLOnlineManagerTestAccess
{
    // Touches memory only: no expiry is set and nothing is stored on disk.
    static void holdToken (VLOnlineManager& client, const juce::String& token, bool loggedIn = true)
    {
        client.accessToken = token;
        client.loggedIn = loggedIn;
    }

    static juce::int64 getTokenExpiry (const VLOnlineManager& client)  { return client.tokenExpiry; }

    static void setLoginEmail (VLOnlineManager& client, const juce::String& email)  { client.loginEmail = email; }

    static void setClock (VLOnlineManager& client, VLOnlineManager::Clock clock)  { client.clock = std::move (clock); }

    // The product has nothing but its id, and the list isn't searched for a duplicate first.
    static void addProduct (VLOnlineManager& client, const juce::String& id)
    {
        auto product = std::make_shared<VLStoreProduct>();
        product->id = id;
        client.products.add (product);
    }
};

namespace vltest
{
/** A processor whose store client talks to a loopback server at "<server>/store", with
    a one-second time-out. */
class StoreClientTest : public ::testing::Test
{
protected:
    using Reply = LoopbackStoreServer::Reply;
    using Delivery = LoopbackStoreServer::Delivery;

    // The order of these members matters: the server must exist before its address can be put in
    // the variable, and both variables must be set before the processor is built. Destruction runs
    // the other way, so the processor goes while the server still exists.
    LoopbackStoreServer server;
    ScopedEnvironmentVariable storeBase { "VL_STORE_BASE_ADDRESS", server.address ("/store").toRawUTF8() };
    ScopedEnvironmentVariable timeout { "VL_STORE_TIMEOUT_SECONDS", "1" };
    std::unique_ptr<VLAudioProcessor> processor { std::make_unique<VLAudioProcessor>() };
    StoreReplies replies;

    VLOnlineManager& client() { return processor->onlineManager; }

    void holdToken (const juce::String& token = "token-abc") { VLOnlineManagerTestAccess::holdToken (client(), token); }

    static Reply json (int status, const std::string& body)
    {
        Reply reply;
        reply.status = status;
        reply.body = body;
        reply.headers = { { "Content-Type", "application/json" } };
        return reply;
    }

    // Takes the endpoint without "/store", the same form that get() takes.
    void route (const std::string& method, const std::string& endpoint, Reply reply)
    {
        server.setRoute (method, "/store" + endpoint, std::move (reply));
    }

    void get (const juce::String& endpoint, bool requiresAuthentication = false, const juce::String& tag = {})
    {
        client().makeRequest (client().makeStoreUrl (endpoint), false, requiresAuthentication, replies.collect (tag));
    }

    // Takes a whole URL and uses it as given, unlike get(), which builds one from an endpoint.
    void post (const juce::URL& url, bool requiresAuthentication = false)
    {
        client().makeRequest (url, true, requiresAuthentication, replies.collect());
    }
};
} // namespace vltest
