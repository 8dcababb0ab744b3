// Visage records written out by hand for the tests, field by field under a high feature word: the base
// fields with one track of every block and three bytes of declaration text, the extras with a record of
// each node kind and an animator of each kind, and each visage kind's own fields.
#pragma once

#include "support/wire_bytes.h"

#include <cstdint>
#include <vector>

namespace visage_payloads
{
using Bytes = std::vector<uint8_t>;

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// A track with every optional block; its grid spacing (0, 3) asks for repetition.
inline Bytes Track(uint32_t feature)
{
    WireBytes w;
    w.U32(0x1FFF).I32(10).I32(20);
    if ((feature & 0x800) != 0)
        w.I32(70000);
    else
        w.I16(300);
    w.U16(0x2);
    w.F64(1.5).F64(2.5).F64(3.5);          // rotation speed
    w.F64(0.5).F64(2.0);                   // scale from, to
    w.U32(0xFF102030).U32(0x80405060);     // colour from, to
    w.F64(1).F64(2).F64(3);                // position from
    w.F64(4).F64(5).F64(6);                // position to
    w.F64(7).F64(8).F64(9);                // rotation offset
    w.F64(0).F64(3);                       // grid spacing
    w.F64(0.25);                           // texture scale
    w.F64(0.125).F64(-0.5);                // texture scroll
    w.I32(1).I32(2);                       // mesh mode, minimum level
    w.I16(5).U8(4);                        // mission id, state
    return w;
}

// Base fields: id, the skins byte under bit 0x2, one track, the text "ab" with its zero as extra data.
inline Bytes Base(uint32_t feature, int32_t id = 7)
{
    WireBytes w;
    w.I32(id);
    if ((feature & 0x2) != 0)
        w.U8(1);
    w.I8(1);
    Bytes bytes = w;
    Bytes track = Track(feature);
    bytes.insert(bytes.end(), track.begin(), track.end());
    return Join({bytes, WireBytes().I32(3).Str("ab")});
}

// The common part of a scene-node record: transform, material type 3, one texture, one flag.
inline Bytes RecordCommon()
{
    WireBytes w;
    w.F64(1).F64(2).F64(3).F64(10).F64(20).F64(30).F64(2).F64(2).F64(2);
    w.I16(3).I16(1).I16(0).Str("Textures/a.png").I16(1).I16(8).I16(1);
    return w;
}

inline Bytes ColourCommon()
{
    return WireBytes().F64(0).F64(1).F64(0).I16(10).I16(20).I32(500).I32(900).I16(30).U32(0xFF0000FF).U32(0xFFFFFFFF);
}

// The mesh emitters' own fields and source record (kind 2 animated, kind 1 static).
inline Bytes MeshEmitter(int recordKind)
{
    WireBytes w;
    w.U8(1).F64(0.5).I16(0).U8(1);
    Bytes own = w;
    Bytes source = recordKind == 2 ? Join({RecordCommon(), WireBytes().U8(0).F64(25).U8(1).Str("Models/e.x")})
                                   : Join({RecordCommon(), WireBytes().U8(0).U8(1).Str("Models/e.obj")});
    return Join({own, source, ColourCommon()});
}

// The kind's own record fields after the common part.
inline Bytes RecordOwn(int kind)
{
    switch (kind)
    {
    case 1: return WireBytes().U8(2).U8(0).Str("Models/m.obj");
    case 2: return WireBytes().U8(1).F64(12.5).U8(0).Str("Models/m.x");
    case 3: return WireBytes().U32(0xFF112233).U32(0xFF445566);
    case 4: return WireBytes().U32(0xFF112233).U32(0xFF445566).U32(0xFF778899).Str("hello");
    case 6:
        return WireBytes().F64(250).U32(0xFF101010).U32(0xFF202020).U32(0xFF303030).F64(1).F64(0.5).F64(0.25)
            .U8(0).I16(2);
    case 7:
    {
        // Emitter: a box; affectors: attract, fade out, gravity, rotate and one kind without a record.
        Bytes head = WireBytes().F64(4).F64(6).U8(0).U8(1).I16(2).F64(-1).F64(-1).F64(-1).F64(1).F64(1).F64(1);
        Bytes affectors = WireBytes()
                              .I16(5)
                              .I16(0).F64(1).F64(2).F64(3).F64(4).U8(1).U8(1).U8(0).U8(1)
                              .I16(1).U32(0).U32(700)
                              .I16(2).F64(0).F64(-0.1).F64(0).U32(1000)
                              .I16(3).F64(1).F64(2).F64(3).F64(4).F64(5).F64(6)
                              .I16(9);
        return Join({head, ColourCommon(), affectors});
    }
    case 8:
        return WireBytes().Str("up.jpg").Str("dn.jpg").Str("lf.jpg").Str("rt.jpg").Str("ft.jpg").Str("bk.jpg");
    case 9: return WireBytes().I16(16).I16(8).F64(0.9).F64(1.8);
    case 10: return WireBytes().F64(7.5).I16(24);
    case 11: return WireBytes().U32(0xFFAABBCC).Str("abc");
    default: return {};
    }
}

// An animator of every kind, then an entry of kind 7 that holds no record.
inline Bytes Animators()
{
    WireBytes w;
    w.I16(6);
    w.I16(0).F64(0).F64(0).F64(0).F64(50).F64(0.01).F64(0).F64(1).F64(0);
    w.I16(1).F64(0).F64(0).F64(0).F64(10).F64(0).F64(0).I16(32767).U8(1);
    w.I16(2).I32(100).F64(1).F64(0.5).I16(2).F64(0).F64(0).F64(0).F64(1).F64(1).F64(1);
    w.I16(3).F64(0).F64(45).F64(0);
    w.I16(4).I16(2).Str("f1.png").Str("f2.png").I16(100).U8(1);
    w.I16(7);
    return w;
}

// The extras of a visage whose holder has the record kind.
inline Bytes Extras(int recordKind)
{
    return Join({WireBytes().U8(2), RecordCommon(), RecordOwn(recordKind), Animators()});
}

inline Bytes Indexed(int16_t index = 12, int16_t sobType = 3)
{
    return WireBytes().I16(index).I16(sobType);
}

inline Bytes MeshNodeOwn(uint8_t options)
{
    WireBytes w;
    w.Str("Effects/plate.obj").Str("Misc/plate.png").Str("Misc/glow.png").Str("");
    w.I8(-2).U8(options);
    if ((options & 0x04) != 0)
        w.U8(1);
    return w;
}

// The whole record of a visage kind (its type byte excluded).
inline Bytes KindRecord(int type, uint32_t feature)
{
    const Bytes base = Base(feature);
    switch (type)
    {
    case 1: case 3: case 17: return Join({base, Indexed()});
    case 12: return Join({base, Indexed(229, 0)});
    case 5: return Join({base, Indexed(), WireBytes().U32(0xFF00FF00)});
    case 2: case 10: return Join({base, Indexed(), WireBytes().U32(0xFF00FF00).U8(1)});
    case 4: return Join({base, Indexed(), WireBytes().U8(24).U32(0xFF00FFFF).U32(0xFFFF0000).I8(9).U32(1500)});
    case 6: case 18: case 37:
    {
        // A node part inline, a plain part inline, a cached part by id.
        Bytes parts = Join({WireBytes().I32(7).I8(3).I32(0).I8(25), Base(feature, 0), Extras(10),
                            WireBytes().I32(0).I8(0), Base(feature, 0), WireBytes().I32(500)});
        Bytes record = Join({base, parts});
        if (type == 18)
            record.insert(record.begin(), 1);
        return record;
    }
    case 7: return Join({base, WireBytes().I32(-4).Str("ring")});
    case 13:
    {
        WireBytes w;
        w.U32(0xFF0000FF).F64(60).F64(8).I32(180).F64(30).F64(-2).F64(16).F64(1).U32(0xFFFFFF00).U32(0x00FF00FF);
        w.F64(2).F64(0.5);
        w.F64(70).F64(6).F64(20).F64(-1).F64(18).U32(0xFF00FF00).U32(0x0000FF00).F64(0.9);
        w.F64(0.1).F64(0.2).U8(0);
        w.U8(0x48);
        if ((feature & 0x08000000) != 0)
            w.Str("Pulse Gun").Str("").Str("sparks");
        return Join({base, Indexed(8, 0), w});
    }
    case 14: return Join({base, WireBytes().I8(-2).I8(5)});
    case 15: return Join({base, Indexed(), WireBytes().I32(1234).F64(0.75)});
    case 16: return Join({base, WireBytes().I32(99).I16(-3).Str("flag").I16(1).I16(2).I16(3).I16(4)});
    case 20: return Join({base, WireBytes().U32(0xFF123456)});
    case 21: return Join({base, WireBytes().U32(0xFF111111).U32(0xFF222222)});
    case 22: case 34: case 35: case 36: return Join({base, MeshNodeOwn(0x04 | 0x02), Extras(1)});
    case 33: return Join({base, MeshNodeOwn(0x01), Extras(2), WireBytes().F64(15.0)});
    case 23: return Join({base, Extras(2)});
    case 24: return Join({base, Extras(5)});
    case 25: return Join({base, Extras(10)});
    case 26: return Join({base, Extras(3)});
    case 27: return Join({base, Extras(11)});
    case 28: return Join({base, Extras(4)});
    case 29: return Join({base, Extras(6)});
    case 30: return Join({base, Extras(7)});
    case 31: return Join({base, Extras(8)});
    case 32: return Join({base, Extras(9)});
    case 40: return Join({base, WireBytes().U8(1)});
    default: return base; // 0, 8, 9, 19, 38, 39
    }
}

inline std::vector<int> AllKinds()
{
    std::vector<int> kinds;
    for (int type = 0; type <= 40; ++type)
        if (type != 11)
            kinds.push_back(type);
    return kinds;
}
} // namespace visage_payloads
