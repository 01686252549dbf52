#pragma once

#include <stdexcept>

// Raised when a preference could not be written to disk.
class PreferenceWriteError : public std::runtime_error {
public:
    PreferenceWriteError()
        : std::runtime_error("Could not save the preference file.")
    {
    }
};

// Turns the store's "false" answer of a write into the error above.
inline void requirePreferenceWritten(bool ok)
{
    if (!ok)
        throw PreferenceWriteError();
}
