// What the visage records share on the wire: vectors of 64-bit reals, and the file names the server sends,
// which must stay relative names inside the data folder.
#pragma once

#include "net/bufio.h"

#include <string>

struct Vector3d
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool operator==(const Vector3d&) const = default;
};

struct Vector2d
{
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Vector2d&) const = default;
};

Vector3d ReadVector3d(BufIn& in);
void WriteVector3d(BufOut& out, const Vector3d& vector);
Vector2d ReadVector2d(BufIn& in);
void WriteVector2d(BufOut& out, const Vector2d& vector);

// Whether a name may reach the engine's texture or mesh loader: empty (none), or relative without a drive
// or scheme, a backslash or a ".." part.
bool IsDataFileName(const std::string& name);
// A file name from the payload; a name that would leave the data folder is refused with one warning and
// read as empty (nothing loads).
std::string ReadDataFileName(BufIn& in);
