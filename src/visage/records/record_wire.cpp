/*
 * Reads and writes vectors as bare runs of doubles, with no count or tag, and passes file names
 * from the payload through one check, so a reader must take the fields in the order its writer put
 * them.
 */
#include "visage/records/record_wire.h"

#include "core/relative_path.h"

#include <glog/logging.h>

Vector3d ReadVector3d(BufIn& in)
{
    Vector3d vector;
    vector.x = in.ReadDouble();
    vector.y = in.ReadDouble();
    vector.z = in.ReadDouble();
    return vector;
}

void WriteVector3d(BufOut& out, const Vector3d& vector)
{
    out.WriteDouble(vector.x);
    out.WriteDouble(vector.y);
    out.WriteDouble(vector.z);
}

Vector2d ReadVector2d(BufIn& in)
{
    Vector2d vector;
    vector.x = in.ReadDouble();
    vector.y = in.ReadDouble();
    return vector;
}

void WriteVector2d(BufOut& out, const Vector2d& vector)
{
    out.WriteDouble(vector.x);
    out.WriteDouble(vector.y);
}

bool IsDataFileName(const std::string& name)
{
    return name.empty() || (IsPathInsideFolder(name) && name.find('\\') == std::string::npos);
}

std::string ReadDataFileName(BufIn& in)
{
    std::string name = in.ReadString();
    if (IsDataFileName(name))
        return name;
    // The server's bytes are shown printable only.
    std::string shown = name.substr(0, 120);
    // Bytes 0x20 to 0x7E are kept and the rest become '?', so a newline in a name cannot start a
    // line of its own in the log.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            c = '?';
    LOG(WARNING) << "Visage record: refused the file name \"" << shown << "\" (not a name inside the data folder)";
    return {};
}
