#include "platform/credential_store.h"

#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace
{

// A session bus address whose socket accepts connections and never says a word.
class SilentBus
{
public:
    explicit SilentBus(const std::string& path) : address_("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path)
    {
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        bound_ = ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                 ::listen(socket_, 4) == 0;
    }
    ~SilentBus() { ::close(socket_); }
    bool Bound() const { return bound_; }

private:
    ScopedEnv address_;
    int socket_ = -1;
    bool bound_ = false;
};

TEST(CredentialStoreTest, NoStoreAnswersNothingAtOnce)
{
    platform::NoCredentialStore store;
    store.Store({"game.example", "pilot"}, "s3cret");
    const platform::SecretAnswer answer = store.Lookup({"game.example", "pilot"});
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_FALSE(answer.get().has_value());
}

TEST(CredentialStoreTest, AKeyringThatNeverAnswersHoldsUpNobody)
{
    TempFolder folder;
    SilentBus bus(folder.File("bus"));
    ASSERT_TRUE(bus.Bound());
    platform::SecretAnswer answer;
    {
        platform::SecretServiceStore store(std::chrono::milliseconds(0));
        store.Store({"game.example", "pilot"}, "s3cret");
        answer = store.Lookup({"game.example", "pilot"});
        EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
        // Leaving the scope cancels the call that hangs and fails the ones behind it.
    }
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_FALSE(answer.get().has_value());
}

TEST(CredentialStoreTest, ADesktopWithoutAKeyringIsSaidOnceAndKeepsNothing)
{
    TempFolder folder;
    // No bus listens at that address.
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder.File("no-bus"));
    LogCapture log;
    platform::SecretAnswer answer;
    {
        platform::SecretServiceStore store;
        store.Store({"game.example", "pilot"}, "s3cret");
        answer = store.Lookup({"game.example", "pilot"});
        store.Erase({"game.example", "pilot"});
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    }
    EXPECT_FALSE(answer.get().has_value());
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    EXPECT_EQ(log.Containing("No desktop keyring").size(), 1u);
}

} // namespace
