/*
 * Keeps both halves of a link in step: Attach sets a faucet's m_sink and lists it in that sink's
 * m_faucets, and Unlink undoes both. A faucet that dies first unlinks itself, while a dying sink
 * runs CleanFaucets, which notifies callbacks and clears the faucets' fields. During that teardown
 * a failed guard check is reported on stderr and the object concerned is skipped.
 */
#include "model/link_sink.h"

#include <algorithm>
#include <iostream>

bool Faucet::GuardsIntact() const
{
    return ReadGuard(m_guard1) == kGuardAlive && ReadGuard(m_guard2) == kGuardAlive &&
           ReadGuard(m_guard3) == kGuardAlive && ReadGuard(m_guard4) == kGuardAlive;
}

Faucet::~Faucet()
{
    Unlink();
    WriteGuard(m_guard1, kGuardDead);
    WriteGuard(m_guard2, kGuardDead);
    WriteGuard(m_guard3, kGuardDead);
    WriteGuard(m_guard4, kGuardDead);
}

void Faucet::Attach(Validation* target, Validation* owner, LinkSinkValidation& sink)
{
    Unlink();
    m_target = target;
    m_owner = owner;
    m_sink = &sink;
    // Attaching drops the callback, so a holder that wants TargetGone must set m_callback after
    // this call.
    m_callback = nullptr;
    sink.Check();
    sink.m_faucets.push_back(this);
    ++sink.m_attachCount;
    sink.Check();
}

void Faucet::Unlink()
{
    if (m_sink != nullptr)
    {
        LinkSinkValidation& sink = *m_sink;
        sink.Check();
        ++sink.m_detachCount;
        // Tells a running CleanFaucets that its callback has unlinked or destroyed the very faucet
        // being processed.
        if (sink.m_current == this)
            sink.m_currentRemoved = true;
        auto found = std::find(sink.m_faucets.begin(), sink.m_faucets.end(), this);
        if (found != sink.m_faucets.end())
            sink.m_faucets.erase(found);
        sink.Check();
    }
    m_target = nullptr;
    m_sink = nullptr;
    m_callback = nullptr;
}

void LinkSinkValidation::CleanFaucets()
{
    // A callback may unlink its faucet, which erases it from the vector: walk a copy.
    const std::vector<Faucet*> faucets = m_faucets;
    for (Faucet* faucet : faucets)
    {
        if (!faucet->GuardsIntact())
        {
            std::cerr << " Invalid memory  in CleanFaucets code 23315" << std::endl;
            continue;
        }
        m_currentRemoved = false;
        m_current = faucet;
        if (faucet->m_callback != nullptr)
        {
            if (faucet->m_callback->GuardsIntact())
                faucet->m_callback->TargetGone(faucet->m_owner);
            else
                std::cerr << " Invalid memory  in CleanFaucets code 23305" << std::endl;
        }
        m_current = nullptr;
        // A faucet unlinked during its callback may already be freed or attached to another sink,
        // so its fields are left alone.
        if (!m_currentRemoved)
        {
            faucet->m_target = nullptr;
            faucet->m_sink = nullptr;
            faucet->m_callback = nullptr;
        }
    }
    m_faucets.clear();
}

LinkSinkValidation::~LinkSinkValidation()
{
    if (GuardsIntact())
    {
        CleanFaucets();
        WriteGuard(m_guard1, kGuardDead);
        WriteGuard(m_guard2, kGuardDead);
    }
    else
    {
        std::cerr << " Invalid memory  in faucet destructor code 23301" << std::endl;
    }
}
