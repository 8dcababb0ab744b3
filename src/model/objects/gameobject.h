// The base of every object the server describes: validity mark, object id and the sink other objects
// link to.
#pragma once

#include "net/listener_registry.h"
#include "model/objects/validation.h"

#include <cstdint>
#include <string>

class Gameobject : public Validation, public RemoteStructsSupport
{
public:
    Gameobject() = default;
    // A copy gets a fresh, empty sink: the links of the original are not its own.
    Gameobject(const Gameobject& other)
        : Validation(other), RemoteStructsSupport(other), m_word0(other.m_word0), m_id(other.m_id),
          m_word2(other.m_word2)
    {
    }
    Gameobject& operator=(const Gameobject&) = delete;
    ~Gameobject() override = default;

    virtual std::string GetName() const { return "Gameobject"; }

    int32_t m_word0 = 0;
    int32_t m_id = 0;
    int32_t m_word2 = 0;
    LinkSink<Gameobject, Gameobject> m_gameobjectSink;
};

// A base with nothing to do in the client.
class XMLable
{
public:
    virtual ~XMLable() = default;
    virtual void ReadXml(const void* /*element*/) {}
    virtual void WriteXml(void* /*element*/) const {}
};
