// Platform layers with fixed answers, for tests.
#pragma once

#include <deque>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/credential_store.h"
#include "platform/desktop.h"
#include "platform/launcher.h"
#include "support/scoped_active.h"

// These doubles stand in for the desktop, the credential store and the launcher: the first returns
// a value fixed at construction, the other two keep what they are asked in public members that a
// test can read or preset. The credential store replies through futures, which are ready when
// Lookup returns or stay pending, depending on a flag.
class FixedDesktop final : public platform::Desktop
{
public:
    explicit FixedDesktop(std::optional<platform::ScreenRect> area) : area_(area) {}
    std::optional<platform::ScreenRect> WorkArea() const override { return area_; }

private:
    std::optional<platform::ScreenRect> area_;
};

// Keeps secrets in a map and answers at once, or never when `answers` is false.
class MemoryCredentialStore final : public platform::CredentialStore
{
public:
    void Store(const platform::CredentialKey& key, const std::string& secret) override
    {
        secrets[Id(key)] = secret;
    }
    void Erase(const platform::CredentialKey& key) override { secrets.erase(Id(key)); }
    platform::SecretAnswer Lookup(const platform::CredentialKey& key) override
    {
        // Logged before the answer is decided, so lookups left pending are counted too.
        lookups.push_back(key);
        auto& promise = promises_.emplace_back();
        // The flag is read once per lookup: a promise left unset here stays unset even if the flag
        // later turns true.
        if (answers)
        {
            const auto found = secrets.find(Id(key));
            // An unknown key gives a ready future holding nullopt, which a caller can tell from a
            // pending one.
            promise.set_value(found != secrets.end() ? std::optional(found->second) : std::nullopt);
        }
        return promise.get_future().share();
    }

    // Gives an empty string for a missing entry as well as for a stored empty secret, and leaves
    // lookups untouched.
    std::string SecretOf(const std::string& host, const std::string& login) const
    {
        const auto found = secrets.find({host, login});
        return found != secrets.end() ? found->second : std::string();
    }

    static std::pair<std::string, std::string> Id(const platform::CredentialKey& key)
    {
        return {key.host, key.login};
    }

    bool answers = true;
    std::map<std::pair<std::string, std::string>, std::string> secrets;
    std::vector<platform::CredentialKey> lookups;

private:
    // Unanswered promises stay alive, so that their futures never turn ready.
    std::deque<std::promise<std::optional<std::string>>> promises_;
};

// Starts nothing: keeps the targets it was asked to open.
class RecordingLauncher final : public platform::Launcher
{
public:
    bool Open(const std::string& target) override
    {
        opened.push_back(target);
        return true;
    }
    std::vector<std::string> opened;
};

using ScopedActiveLauncher = ScopedActive<platform::Launcher, platform::SetActiveLauncher>;
