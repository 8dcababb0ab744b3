// The form in which the login screen keeps a password: never the plain text, but the character codes
// shifted by a running key between ten random numbers, as signed decimal numbers each followed by ",".
// The manager's working copy and the saved settings use two fixed (start, step) pairs.
#pragma once

#include <cstdint>
#include <string>

struct PasswordKey
{
    int32_t start;
    int32_t step;
};

// The manager's working copy (LoginFields::password).
inline constexpr PasswordKey kInMemoryPasswordKey{7, 3};
// The saved settings' form, which Config::SetPassword hands to the keyring; fixed for every build that must
// read saved settings.
inline constexpr PasswordKey kSettingsPasswordKey{13, 5};

std::wstring ScramblePassword(const std::wstring& text, PasswordKey key);
// Empty when the stored form holds ten numbers or fewer; a piece that is no number counts as 0.
std::wstring UnscramblePassword(const std::wstring& stored, PasswordKey key);
