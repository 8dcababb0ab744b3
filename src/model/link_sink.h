// One-to-many links between game objects: the object that links holds a Faucet listed in the target's
// LinkSink. Destroying either end cuts the link, so neither side keeps a pointer to a dead object.
#pragma once

#include "model/validation.h"

#include <cstdint>
#include <vector>

class Faucet;
class LinkSinkValidation;

// Told when the target of a faucet dies. Its second virtual operation is the notification.
class FaucetCallback
{
public:
    virtual ~FaucetCallback() { WriteGuard(m_guard1, kGuardDead), WriteGuard(m_guard2, kGuardDead); }
    virtual void TargetGone(Validation* owner) = 0;

    bool GuardsIntact() const
    {
        return ReadGuard(m_guard1) == kGuardAlive && ReadGuard(m_guard2) == kGuardAlive;
    }

    uint32_t m_guard1 = kGuardAlive;
    uint32_t m_guard2 = kGuardAlive;
};

class Faucet
{
public:
    Faucet() = default;
    Faucet(const Faucet&) = delete;
    Faucet& operator=(const Faucet&) = delete;
    // The holder unlinks before it frees the faucet; the guards mark the freed memory.
    ~Faucet();

    // Lists the faucet in the target's sink (unlinking it first when it is linked elsewhere).
    void Attach(Validation* target, Validation* owner, LinkSinkValidation& sink);
    // Takes the faucet off its sink's list; an unlinked faucet only has its fields cleared.
    void Unlink();

    bool IsLinked() const { return m_sink != nullptr; }
    bool GuardsIntact() const;

    uint32_t m_guard1 = kGuardAlive;
    Validation* m_target = nullptr;
    Validation* m_owner = nullptr;
    LinkSinkValidation* m_sink = nullptr;
    uint32_t m_guard2 = kGuardAlive;
    FaucetCallback* m_callback = nullptr;
    uint32_t m_guard3 = kGuardAlive;
    uint32_t m_guard4 = kGuardAlive;
};

// The list of faucets pointing at the sink's owner.
class LinkSinkValidation
{
public:
    LinkSinkValidation() = default;
    // Links are never copied: a copy of an object starts with nobody linked to it.
    LinkSinkValidation(const LinkSinkValidation&) = delete;
    LinkSinkValidation& operator=(const LinkSinkValidation&) = delete;
    virtual bool Check() { return true; }
    virtual ~LinkSinkValidation();

    // Cuts every listed faucet, telling each faucet's callback; used when the sink dies.
    void CleanFaucets();

    bool GuardsIntact() const
    {
        return ReadGuard(m_guard1) == kGuardAlive && ReadGuard(m_guard2) == kGuardAlive;
    }
    const std::vector<Faucet*>& Faucets() const { return m_faucets; }

    uint32_t m_attachCount = 0;
    uint32_t m_detachCount = 0;
    uint32_t m_guard1 = kGuardAlive;
    std::vector<Faucet*> m_faucets;
    uint32_t m_word = 0;
    bool m_currentRemoved = false;
    Faucet* m_current = nullptr;
    uint32_t m_guard2 = kGuardAlive;
};

// The typed sinks only tell apart which link of an object a faucet goes through.
template <typename Owner, typename Target> class LinkSink : public LinkSinkValidation
{
};
