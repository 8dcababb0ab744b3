// Where a saved login password is kept instead of the settings file.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>

namespace platform
{

// One saved password per login name on a game server.
struct CredentialKey
{
    std::string host;
    std::string login;

    bool operator==(const CredentialKey&) const = default;
};

using SecretAnswer = std::shared_future<std::optional<std::string>>;

// Every call returns at once: the work may finish later on a thread of the store, so a keyring that does
// not answer never holds up the caller.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;
    virtual void Store(const CredentialKey& key, const std::string& secret) = 0;
    virtual void Erase(const CredentialKey& key) = 0;
    // Answers nothing when no secret is kept under the key or the keyring failed.
    virtual SecretAnswer Lookup(const CredentialKey& key) = 0;
};

// Keeps nothing: every lookup answers nothing at once.
class NoCredentialStore final : public CredentialStore
{
public:
    void Store(const CredentialKey&, const std::string&) override {}
    void Erase(const CredentialKey&) override {}
    SecretAnswer Lookup(const CredentialKey& key) override;
};

// The desktop's Secret Service (libsecret), asked from one worker thread. At destruction the worker gets
// `drainTime` to finish what was asked, then the call in progress is cancelled.
class SecretServiceStore final : public CredentialStore
{
public:
    explicit SecretServiceStore(std::chrono::milliseconds drainTime = std::chrono::seconds(2));
    ~SecretServiceStore() override;
    SecretServiceStore(const SecretServiceStore&) = delete;
    SecretServiceStore& operator=(const SecretServiceStore&) = delete;

    void Store(const CredentialKey& key, const std::string& secret) override;
    void Erase(const CredentialKey& key) override;
    SecretAnswer Lookup(const CredentialKey& key) override;

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
    std::chrono::milliseconds drainTime_;
};

// The process's Secret Service store, made on first use.
CredentialStore& SystemCredentialStore();

} // namespace platform
