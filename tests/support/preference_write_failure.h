#pragma once

#include "platform/preference_store.h"

namespace testsupport {

// While it lives, every write of the preference file fails and reads still
// work (the store's test hook); the hook is cleared again when it goes.
class ScopedPreferenceWriteFailure {
public:
    ScopedPreferenceWriteFailure() { PreferenceStore::setWritesFailForTests(true); }
    ~ScopedPreferenceWriteFailure() { PreferenceStore::setWritesFailForTests(false); }
    ScopedPreferenceWriteFailure(const ScopedPreferenceWriteFailure&) = delete;
    ScopedPreferenceWriteFailure& operator=(const ScopedPreferenceWriteFailure&) = delete;
};

} // namespace testsupport
