/*
 * Saves, forgets and looks up login passwords in the desktop keyring without blocking the caller.
 * Each request becomes a job in a queue, and one worker thread runs the jobs in the order they
 * were posted, so a lookup sees the effect of an earlier save. A lookup's result travels back
 * through a promise. One mutex guards the queue and its state flags, and one cancellable, passed
 * to each keyring call, can make them all fail at once.
 */
#include "platform/credential_store.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <glog/logging.h>
#include <libsecret/secret.h>

namespace platform
{
namespace
{

const SecretSchema& LoginSchema()
{
    // Libsecret matches items by the schema name as well as the attributes, so changing the name
    // would hide passwords saved before. The attribute names must equal those passed in the calls
    // below, and the null name ends the list.
    static const SecretSchema schema = {"net.quorvane.Login",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"host", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"login", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return schema;
}

SecretAnswer Answered(std::optional<std::string> secret)
{
    std::promise<std::optional<std::string>> promise;
    promise.set_value(std::move(secret));
    return promise.get_future().share();
}

// Logs a keyring failure (never the secret) and frees the error.
void LogFailure(const char* what, GError* error)
{
    // No error also covers a lookup that found nothing.
    if (error == nullptr)
    {
        return;
    }
    // Cancelled calls are expected without a keyring or at shutdown, so they are not logged.
    if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
    {
        LOG(ERROR) << "Keyring: could not " << what << ": " << error->message;
    }
    g_error_free(error);
}

// Whether the desktop has a keyring to talk to. A desktop without one (no session bus, as on a server or in
// a bare session) is an ordinary set-up: said once, at information level. Afterwards the cancellable is
// cancelled, so every call fails at once and quietly, and nothing is saved.
void CheckKeyringOnce(GCancellable* cancellable)
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, cancellable, &error);
    if (service != nullptr)
    {
        g_object_unref(service);
        return;
    }
    if (error != nullptr && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        LOG(INFO) << "No desktop keyring (" << error->message << "): saved passwords are not kept";
    if (error != nullptr)
        g_error_free(error);
    // The cancellable is not reset afterwards, so this holds for the rest of the store's life.
    g_cancellable_cancel(cancellable);
}

} // namespace

SecretAnswer NoCredentialStore::Lookup(const CredentialKey&)
{
    return Answered(std::nullopt);
}

struct SecretServiceStore::Worker
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void(GCancellable*)>> jobs;
    // True while a job taken off the queue is still running; an empty queue alone does not mean
    // the work is done.
    bool busy = false;
    bool stopping = false;
    GCancellable* cancellable = g_cancellable_new();
    std::thread thread;

    void Run()
    {
        std::unique_lock lock(mutex);
        bool checked = false;
        for (;;)
        {
            changed.wait(lock, [this] { return stopping || !jobs.empty(); });
            // The wait ends with an empty queue only when stopping is set. Jobs still queued at
            // that point are run first, so each lookup promise gets its value.
            if (jobs.empty())
            {
                return;
            }
            auto job = std::move(jobs.front());
            jobs.pop_front();
            busy = true;
            // Jobs run unlocked, so Post does not wait for a slow keyring.
            lock.unlock();
            if (!checked)
            {
                checked = true;
                CheckKeyringOnce(cancellable);
            }
            job(cancellable);
            lock.lock();
            busy = false;
            // Wakes the destructor, which waits on the same condition for the queue to drain.
            changed.notify_all();
        }
    }

    void Post(std::function<void(GCancellable*)> job)
    {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        changed.notify_all();
    }
};

SecretServiceStore::SecretServiceStore(std::chrono::milliseconds drainTime)
    : worker_(std::make_unique<Worker>()), drainTime_(drainTime)
{
    // The thread holds a plain pointer to the worker, which stays valid because the destructor
    // joins before worker_ is freed.
    worker_->thread = std::thread([worker = worker_.get()] { worker->Run(); });
}

SecretServiceStore::~SecretServiceStore()
{
    std::unique_lock lock(worker_->mutex);
    worker_->stopping = true;
    worker_->changed.notify_all();
    const bool drained = worker_->changed.wait_for(
        lock, drainTime_, [this] { return worker_->jobs.empty() && !worker_->busy; });
    // The worker needs this mutex to finish its loop, so joining with it held would deadlock.
    lock.unlock();
    if (!drained)
    {
        // The keyring does not answer: every call still queued or in progress fails at once from here on.
        g_cancellable_cancel(worker_->cancellable);
    }
    worker_->thread.join();
    g_object_unref(worker_->cancellable);
}

void SecretServiceStore::Store(const CredentialKey& key, const std::string& secret)
{
    // The key and secret are captured by value because the job runs after the caller's references
    // may be gone.
    worker_->Post(
        [key, secret](GCancellable* cancellable)
        {
            const std::string label = "Quorvane login " + key.login + " on " + key.host;
            GError* error = nullptr;
            // An item with the same host and login is updated, not duplicated. The closing null
            // ends the attribute list.
            secret_password_store_sync(&LoginSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                       secret.c_str(), cancellable, &error, "host", key.host.c_str(), "login",
                                       key.login.c_str(), nullptr);
            LogFailure("save the password", error);
        });
}

void SecretServiceStore::Erase(const CredentialKey& key)
{
    worker_->Post(
        [key](GCancellable* cancellable)
        {
            GError* error = nullptr;
            secret_password_clear_sync(&LoginSchema(), cancellable, &error, "host", key.host.c_str(), "login",
                                       key.login.c_str(), nullptr);
            LogFailure("forget the password", error);
        });
}

SecretAnswer SecretServiceStore::Lookup(const CredentialKey& key)
{
    // Shared because std::function needs a copyable callable and a promise can only be moved.
    auto promise = std::make_shared<std::promise<std::optional<std::string>>>();
    SecretAnswer answer = promise->get_future().share();
    worker_->Post(
        [key, promise](GCancellable* cancellable)
        {
            GError* error = nullptr;
            gchar* secret =
                secret_password_lookup_sync(&LoginSchema(), cancellable, &error, "host", key.host.c_str(),
                                            "login", key.login.c_str(), nullptr);
            LogFailure("read the password", error);
            std::optional<std::string> result;
            if (secret != nullptr)
            {
                result = std::string(secret);
                // Libsecret's own free function wipes the password's memory before releasing it;
                // the copy in result is made first.
                secret_password_free(secret);
            }
            // Reached after a failure too, with an empty result, so a caller waiting on the answer
            // is released.
            promise->set_value(std::move(result));
        });
    return answer;
}

CredentialStore& SystemCredentialStore()
{
    // Destroyed at process exit, where draining may take up to the default two seconds before
    // calls are cancelled.
    static SecretServiceStore store;
    return store;
}

} // namespace platform
