// The readers of every kind of space object (ships and bases with their hulls, planets and the other solar
// bodies, projectiles, effects, beams), of a volley and of a skill set, over an arbitrary payload. The first
// byte chooses the reader, the next eight give the feature words, so that every optional form is reached.
#include "model/items/skill_sets.h"
#include "model/objects/multi_sob.h"
#include "model/objects/sob_factory.h"
#include "net/bufio.h"
#include "quiet_sending.h"


namespace
{
constexpr uint8_t kObjectTypes = 33;
constexpr uint8_t kVolleyReader = kObjectTypes;
constexpr uint8_t kSkillSetReader = kObjectTypes + 1;

const bool quiet = QuietSending();

void ReadObject(uint8_t type, BufIn& in)
{
    std::unique_ptr<SpaceObject> object = CreateSobOfType(type);
    if (object == nullptr)
        return;
    // Never registered: its deletion is the proper one.
    object->m_properlyRemoved = true;
    // Twice over the same object, as a known object is read again.
    object->Unserialize(in);
    object->Unserialize(in);
}

void ReadVolley(BufIn& in)
{
    SobMap registry;
    std::unique_ptr<MultiSob> volley = ReadMultiSob(in, &registry);
    if (volley == nullptr)
        return;
    while (std::unique_ptr<SpaceObject> shot = volley->Next())
        shot->m_properlyRemoved = true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)quiet;
    if (size < 9)
        return 0;
    const uint8_t reader = data[0] % (kSkillSetReader + 1);
    SetFeatureWordsFrom(data + 1);
    BufIn in(data + 9, static_cast<uint32_t>(size - 9));
    try
    {
        if (reader < kObjectTypes)
            ReadObject(reader, in);
        else if (reader == kVolleyReader)
            ReadVolley(in);
        else
            ReadSkillSet(in);
    }
    catch (const std::string&)
    {
    }
    return 0;
}
