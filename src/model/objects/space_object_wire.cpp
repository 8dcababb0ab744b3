// The base block of every space object on the wire. The reader honours the server's feature words (compact
// forms and optional fields); the writer always writes the full form, so the two are not inverses.
#include "model/math/angles.h"
#include "model/objects/space_object.h"

#include "core/config.h"
#include "core/fast_random.h"
#include "model/objects/feature_words.h"
#include "model/objects/server_sound_name.h"
#include "net/bufio.h"
#include "net/client_messages/flight_messages.h"

#include <glog/logging.h>

#include <algorithm>
#include <cmath>

namespace
{
// Feature words 1 and 2 come from the server and change the layout itself, so Feature1() and
// Feature2() must be asked at the same points in the stream every time. A wrong answer shifts
// every later field.
constexpr uint32_t kCompactForms = 0x80;          // feature word 1
constexpr uint32_t kLeadingSignedByte = 0x800000; // feature word 2
constexpr uint32_t kServerByte = 0x10000000;      // feature word 2

// Main flags.
constexpr uint8_t kHasVelocity = 0x1;
constexpr uint8_t kHasName = 0x2;
constexpr uint8_t kHasVisage = 0x10;
constexpr uint8_t kHasLink = 0x20;
constexpr uint8_t kHasSignatureField = 0x40;
constexpr uint8_t kHasExtended = 0x80;
// Extended flags.
constexpr uint8_t kHasSize2 = 0x1;
constexpr uint8_t kHasInterference = 0x2;
constexpr uint8_t kHasOwner = 0x4;
constexpr uint8_t kHasBuffMasks = 0x8;
constexpr uint8_t kHasHeight = 0x10;
// A bare flag: no field follows it in the stream.
constexpr uint8_t kFixed = 0x20;
constexpr uint8_t kHasSound = 0x40;
constexpr uint8_t kHasFurther = 0x80;
// Further flags.
constexpr uint8_t kHasScale = 0x1;
// Bits 0x04, 0x08 and 0x10 of this byte have no constant here. Reader and writer both use them as
// literals for kNotTargetable, kStateFlag4 and kStateFlag8, so the two sides must change together.
constexpr uint8_t kHasText = 0x2;
constexpr uint8_t kHasSoundMin = 0x20;
// Tells how the u64 read earlier under kHasBuffMasks is laid out, and whether a second u64
// follows.
constexpr uint8_t kWideBuffMask = 0x40;
constexpr uint8_t kHasPillboxByte = 0x80;

// 2 pi (as a float) over the largest fast random value.
constexpr double kPhasePerRandom = 0.00019175345567263243;

// A velocity component: f32 in the compact form, else f64.
double ReadReal(BufIn& in, bool compact)
{
    return compact ? static_cast<double>(in.ReadFloat()) : in.ReadDouble();
}

bool SoundSwitchedOn()
{
    // A missing config counts as sound on. With a config, both the switch and a volume above zero
    // are needed.
    const Config* config = GetConfig();
    return config == nullptr || (config->Settings().useSound && config->Settings().volume > 0);
}
} // namespace

// Reads position, size, signature and mass in one of two layouts and hands the compact flags back,
// because the scale read much later in ReadExtendedFlags depends on them. In the full form
// compactFlags keeps the caller's value.
void SpaceObject::ReadPositionBlock(BufIn& in, uint8_t& compactFlags)
{
    int32_t x = 0;
    int32_t y = 0;
    if (Feature1(kCompactForms))
    {
        // Each bit picks a field width. With 0x2A, x is 32 bits, y 16 bits, size 16 bits and mass
        // an unsigned 16 bits, so the block takes 15 bytes, flags included, against 22 in the full
        // form.
        compactFlags = in.ReadUInt8();
        x = (compactFlags & 0x2) != 0 ? in.ReadInt32() : in.ReadInt16();
        y = (compactFlags & 0x4) != 0 ? in.ReadInt32() : in.ReadInt16();
        // The one-byte size is unsigned and so covers 0 to 255.
        m_size = (compactFlags & 0x8) != 0 ? in.ReadInt16() : static_cast<int16_t>(in.ReadUInt8());
        m_signature = in.ReadFloat();
        switch (compactFlags & 0x30)
        {
        case 0x30:
            m_mass = in.ReadInt32();
            break;
        case 0x20:
            m_mass = in.ReadUInt16();
            break;
        case 0x10:
            m_mass = in.ReadUInt8();
            break;
        // No mass bits means no mass on the wire; m_mass keeps its former value.
        default:
            break;
        }
    }
    else
    {
        x = in.ReadInt32();
        y = in.ReadInt32();
        m_size = in.ReadInt16();
        m_signature = in.ReadDouble();
        m_mass = in.ReadInt32();
    }
    if (Feature2(kServerByte))
        m_serverByte = in.ReadUInt8();
    // The second size follows the first unless the extended flags bring their own, which is why
    // the writer may leave it out when the two are equal.
    m_size2 = m_size;
    // The received position is recorded even for a locally driven object, whose actual position is
    // left alone below. The height passed there is still the old one, as a new one arrives only
    // with the extended flags.
    m_recvX = x;
    m_recvY = y;
    if (!m_locallyDriven)
        SetPosition(x, y, m_z);
    MarkMotionBase();
}

void SpaceObject::ReadVisage(BufIn& in, uint8_t mainFlags)
{
    SobServices& services = GetSobServices();
    auto createVisage = [&services](int32_t type) -> Visage*
    { return services.createVisage != nullptr ? services.createVisage(type) : nullptr; };
    // A default visage replaces the current one only when the factory makes one.
    auto takeDefault = [&]
    {
        if (Visage* fresh = createVisage(0))
            SetVisage(fresh);
    };
    if ((mainFlags & kHasVisage) == 0)
    {
        takeDefault();
        return;
    }
    const int32_t visageId = in.ReadInt32();
    if (visageId == 0)
    {
        const int8_t visageType = in.ReadInt8();
        Visage* visage = createVisage(visageType);
        if (visage == nullptr)
            return;
        if (services.unserializeVisage != nullptr)
        {
            try
            {
                services.unserializeVisage(*visage, in);
            }
            catch (...)
            {
                // SetVisage has not run yet, so the new visage still belongs to this function and
                // must be released before the exception goes on.
                if (services.releaseVisage != nullptr)
                    services.releaseVisage(visage);
                throw;
            }
        }
        SetVisage(visage);
        return;
    }
    Visage* cached = services.findCachedVisage != nullptr ? services.findCachedVisage(visageId) : nullptr;
    if (cached != nullptr)
    {
        // An object that already holds this visage takes no further grab on it.
        if (services.grabVisage != nullptr && cached != m_visage)
            services.grabVisage(cached);
        SetVisage(cached);
        return;
    }
    takeDefault();
    // The request carries the object's id along with the visage id; until an answer comes the
    // object shows whatever takeDefault left it with.
    CSMrequestvisage({.visageId = visageId, .objectId = m_id}).Send();
}

// Reads the extended byte, its fields, then the further byte and its fields, strictly in wire
// order. soundRead is set rather than the sound started here, since the minimum distance may still
// follow in the further block.
void SpaceObject::ReadExtendedFlags(BufIn& in, uint8_t compactFlags, bool& soundRead)
{
    const uint8_t extended = in.ReadUInt8();
    if ((extended & kHasSize2) != 0)
        m_size2 = in.ReadInt16();
    if ((extended & kHasInterference) != 0)
    {
        if (m_interference == nullptr)
            m_interference = std::make_unique<InterferenceField>();
        m_interference->strength = in.ReadDouble();
        m_interference->radius = in.ReadDouble();
        m_interference->colour = in.ReadUInt32();
        // The two timers and the phase are not on the wire. Every read restarts the timers and
        // draws a random phase between 0 and 2 pi.
        m_interference->elapsed1 = 0.0;
        m_interference->elapsed2 = 0.0;
        m_interference->phase = FastRandomNext() * kPhasePerRandom;
    }
    if ((extended & kHasOwner) != 0)
        m_ownerId = in.ReadInt32();
    // Held back because the meaning of these 64 bits is known only once the further byte has been
    // read.
    uint64_t wideIds = 0;
    if ((extended & kHasBuffMasks) != 0)
    {
        wideIds = in.ReadUInt64();
    }
    else
    {
        m_buffMasks[0] = m_buffMasks[1] = 0;
        OnWideIdsCleared();
    }
    if ((extended & kHasHeight) != 0)
    {
        const double z = in.ReadDouble();
        const double vz = in.ReadDouble();
        // Both values are read before this test, so that the stream stays aligned even when a
        // locally driven object ignores them.
        if (!m_locallyDriven)
        {
            m_z = z;
            m_baseZ = z;
            m_vz = vz;
        }
    }
    if ((extended & kFixed) != 0)
        m_fixedFlag = true;
    if ((extended & kHasSound) != 0)
    {
        SobSound* sound = SoundRecord(true);
        sound->name = in.ReadString();
        sound->maxDistance = in.ReadInt16();
        // Half the maximum is the default, with integer division: 801 gives 400. The further block
        // can replace it.
        sound->minDistance = static_cast<int16_t>(sound->maxDistance / 2);
        soundRead = true;
    }
    // Must come before the early return: a message without the further byte then clears all three
    // states, and one with it sets again only those whose bits are present.
    m_stateFlags &= static_cast<uint8_t>(~(kNotTargetable | kStateFlag4 | kStateFlag8));
    if ((extended & kHasFurther) == 0)
        return;

    const uint8_t further = in.ReadUInt8();
    if ((extended & kHasBuffMasks) != 0)
    {
        if ((further & kWideBuffMask) != 0)
        {
            WideBuffMasks = true;
            // Wide form: the earlier word is the first mask and this one the second.
            m_buffMasks[1] = in.ReadUInt64();
            m_buffMasks[0] = wideIds;
        }
        else
        {
            // Narrow form: the one word packs two signed 32-bit masks, low half first, and each is
            // sign-extended. 0x00000002FFFFFFFF gives all 64 bits set in the first mask and 2 in
            // the second.
            m_buffMasks[0] = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(wideIds)));
            m_buffMasks[1] = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(wideIds >> 32)));
        }
    }
    OnExtendedFlags(true);
    if ((further & kHasScale) != 0)
    {
        if (Feature1(kCompactForms))
        {
            switch (compactFlags & 0xC4)
            {
            case 0x80:
                m_scale = in.ReadFloat() + 1.0;
                break;
            case 0x40:
                // Hundredths around 1: a byte of 25 gives 1.25 and -50 gives 0.5.
                m_scale = in.ReadInt8() * 0.01 + 1.0;
                break;
            default:
                m_scale = 1.0;
                break;
            }
        }
        else
        {
            m_scale = in.ReadDouble();
        }
    }
    if ((further & kHasText) != 0)
    {
        UnserializeExtra(in);
        VisageChanged(true, false);
    }
    if ((further & 0x04) != 0)
        m_stateFlags |= kNotTargetable;
    if ((further & 0x08) != 0)
        m_stateFlags |= kStateFlag4;
    if ((further & 0x10) != 0)
        m_stateFlags |= kStateFlag8;
    if ((further & kHasSoundMin) != 0)
        SoundRecord(true)->minDistance = in.ReadInt16();
    if ((further & kHasPillboxByte) != 0)
    {
        // The byte is read for every type to keep the stream aligned, but acts only on a pillbox,
        // and only ever sets the flag.
        const uint8_t pillbox = in.ReadUInt8();
        if ((pillbox & 0x1) != 0 && SobType() == SOB_PILLBOX)
            m_pillboxFlags |= 0x1;
    }
}

// Applies one message to an object that may already hold data. Name, velocity, link, signature
// field and interference keep their former values when their flag is absent, while the visage is
// replaced by a default and the three state flags are cleared.
void SpaceObject::Unserialize(BufIn& in)
{
    m_corrX = 0.0;
    m_corrY = 0.0;
    // Stays false if a read throws part-way, and turns true only after the last field is in.
    m_readComplete = false;
    m_targetHeading = 0.0;
    m_lastUpdate = TimeBase();
    if (Feature2(kLeadingSignedByte))
        m_serverSignedByte = in.ReadInt8();

    uint8_t compactFlags = 0;
    ReadPositionBlock(in, compactFlags);

    const uint8_t mainFlags = in.ReadUInt8();
    if ((mainFlags & kHasVelocity) != 0)
    {
        const bool compact = Feature1(kCompactForms);
        const double vx = ReadReal(in, compact);
        const double vy = ReadReal(in, compact);
        // The velocity has been consumed either way; a locally driven object just doesn't take it.
        if (!m_locallyDriven)
        {
            m_vx = vx;
            m_vy = vy;
        }
    }
    if ((mainFlags & kHasName) != 0)
        m_name = in.ReadString();
    ReadVisage(in, mainFlags);
    if ((mainFlags & kHasLink) != 0)
    {
        if (m_link == nullptr)
            m_link = std::make_unique<SobLink>();
        m_link->targetId = in.ReadInt32();
        m_link->angleOffset = in.ReadDouble();
        m_link->distance = in.ReadDouble();
        // Target 0 means no link, so an existing connection is cut.
        if (m_link->targetId == 0 && m_link->faucet.IsLinked())
            m_link->faucet.Unlink();
    }
    if ((mainFlags & kHasSignatureField) != 0)
    {
        if (m_signatureField == nullptr)
            m_signatureField = std::make_unique<SignatureField>();
        m_signatureField->strength = in.ReadDouble();
        m_signatureField->radius = in.ReadDouble();
    }
    bool soundRead = false;
    if ((mainFlags & kHasExtended) != 0)
        ReadExtendedFlags(in, compactFlags, soundRead);
    else
        m_stateFlags &= static_cast<uint8_t>(~(kNotTargetable | kStateFlag4 | kStateFlag8));

    m_targetHeading = m_heading;
    // Catches NaN, infinities and huge values, which bounds the loops below to about 160 steps.
    // They bring the rest into 0 to 2 pi: 7.0 becomes about 0.717 and -1.0 about 5.283.
    if (std::fabs(m_heading) > 1000.0 || std::isnan(m_heading))
        m_heading = 0.0;
    while (m_heading > kTwoPiF)
        m_heading -= kTwoPiF;
    while (m_heading < 0.0)
        m_heading += kTwoPiF;

    m_billboardTime = 0;
    m_readComplete = true;
    // Started last, when position and both distances are final. Testing soundRead first means
    // m_sound is touched only if this message brought a sound.
    if (soundRead && !m_sound->name.empty())
        StartSound();
}

// Drops the old emitter before anything else, so a refused name or switched-off sound leaves the
// object silent instead of playing its former loop.
void SpaceObject::StartSound()
{
    SobServices& services = GetSobServices();
    m_sound->emitter.reset();
    if (!AcceptServerSoundName(m_sound->name, "sob " + std::to_string(m_id)))
        return;
    if (!SoundSwitchedOn())
    {
        if (services.stopAllSounds != nullptr)
            services.stopAllSounds();
        return;
    }
    if (services.playLoopingSound != nullptr)
        m_sound->emitter = services.playLoopingSound(
            m_sound->name + ".wav", static_cast<float>(m_x), static_cast<float>(m_y), static_cast<float>(m_z),
            static_cast<float>(m_sound->minDistance), static_cast<float>(m_sound->maxDistance));
}

void SpaceObject::UnserializeExtra(BufIn& in)
{
    const int32_t length = in.ReadInt32();
    // The sign test comes first, which makes the unsigned comparison valid. On a zero, negative or
    // overlong length only the four length bytes are consumed and m_text is unchanged.
    if (length <= 0 || static_cast<uint32_t>(length) > in.Remaining())
        return;
    std::span<const uint8_t> bytes = in.ReadBytes(static_cast<uint32_t>(length));
    m_text.assign(bytes.begin(), bytes.end());
}

// Works out the three flag bytes from the innermost outwards, since each outer byte needs a bit
// saying that the next one exists, then writes them in the opposite order. A scale of 1.0 alone
// gives further 0x01, extended 0x80 and main 0x80. Type and id go first; Unserialize reads
// neither.
void SpaceObject::Serialize(BufOut& out)
{
    NormalizeAngle(m_heading);
    out.WriteUInt8(static_cast<uint8_t>(WireSobType(SobType())));
    out.WriteInt32(m_id);
    out.WriteInt32(m_ix);
    out.WriteInt32(m_iy);
    out.WriteInt16(m_size);
    out.WriteDouble(m_signature);
    out.WriteInt32(m_mass);

    SobServices& services = GetSobServices();
    const bool linked = m_link != nullptr && m_link->faucet.IsLinked();
    // Either a height or a vertical speed is enough to send both.
    const bool hasHeight = (m_z != 0.0 || m_vz != 0.0) && !IgnoresHeight();
    uint8_t further = 0;
    if (m_scale != 0.0)
        further |= kHasScale;
    if ((m_stateFlags & kNotTargetable) != 0)
        further |= 0x04;
    if ((m_stateFlags & kStateFlag4) != 0)
        further |= 0x08;
    if ((m_stateFlags & kStateFlag8) != 0)
        further |= 0x10;
    const bool pillboxByte = SobType() == SOB_PILLBOX && (m_pillboxFlags & 0x1) != 0;
    if (pillboxByte)
        further |= kHasPillboxByte;
    // Owner, buff masks, sound and text are never sent from here, though the reader accepts them.
    uint8_t extended = 0;
    if (m_size2 != m_size)
        extended |= kHasSize2;
    if (m_interference != nullptr)
        extended |= kHasInterference;
    if (hasHeight)
        extended |= kHasHeight;
    // Decided by the type, not by m_fixedFlag.
    if (SobType() == SOB_WORMHOLE || SobType() == SOB_SPACEBASE)
        extended |= kFixed;
    if (further != 0)
        extended |= kHasFurther;
    uint8_t main = 0;
    if (m_vx != 0.0 || m_vy != 0.0)
        main |= kHasVelocity;
    // A name equal to the class name is left out, and the receiving object keeps the one it has.
    if (GetName() != ClassName())
        main |= kHasName;
    if (m_visage != nullptr)
        main |= kHasVisage;
    if (linked || (m_link != nullptr && m_link->targetId == 1))
        main |= kHasLink;
    if (m_signatureField != nullptr)
        main |= kHasSignatureField;
    if (extended != 0)
        main |= kHasExtended;

    out.WriteUInt8(main);
    if ((main & kHasVelocity) != 0)
    {
        out.WriteDouble(m_vx);
        out.WriteDouble(m_vy);
    }
    if ((main & kHasName) != 0)
        out.WriteString(GetName());
    if ((main & kHasVisage) != 0)
    {
        // Id 0 announces an inline visage, type byte first and then its own data, matching the
        // reader's branch for id 0.
        const int32_t visageId = services.visageId != nullptr ? services.visageId(*m_visage) : 0;
        out.WriteInt32(visageId);
        if (visageId == 0)
        {
            out.WriteInt8(services.visageTypeId != nullptr ? services.visageTypeId(*m_visage) : 0);
            if (services.serializeVisage != nullptr)
                services.serializeVisage(*m_visage, out);
        }
    }
    if ((main & kHasLink) != 0)
    {
        out.WriteInt32(m_link->faucet.TargetId());
        out.WriteDouble(m_link->angleOffset);
        out.WriteDouble(m_link->distance);
    }
    if ((main & kHasSignatureField) != 0)
    {
        out.WriteDouble(m_signatureField->strength);
        out.WriteDouble(m_signatureField->radius);
    }
    if ((main & kHasExtended) == 0)
        return;
    out.WriteUInt8(extended);
    if ((extended & kHasSize2) != 0)
        out.WriteInt16(m_size2);
    if ((extended & kHasInterference) != 0)
    {
        out.WriteDouble(m_interference->strength);
        out.WriteDouble(m_interference->radius);
        out.WriteUInt32(m_interference->colour);
    }
    if ((extended & kHasHeight) != 0)
    {
        out.WriteDouble(m_z);
        out.WriteDouble(m_vz);
    }
    if ((extended & kHasFurther) == 0)
        return;
    out.WriteUInt8(further);
    if ((further & kHasScale) != 0)
        out.WriteDouble(m_scale);
    if (pillboxByte)
        out.WriteUInt8(1);
}
