#pragma once

// Process-wide facilities that tests (or the UI layer, at start-up) replace.
//
//   class UrlLauncher : public Installable<UrlLauncher> { ... };
//   UrlLauncher::current().openUrl(url);
//   UrlLauncher::install(&fake);    // not owned
//   UrlLauncher::install(nullptr);  // back to the real one
//
// An installed QObject is held through a QPointer, so one that is deleted
// while installed counts as not installed.

#include <QObject>
#include <QPointer>

#include <type_traits>

namespace installable_detail {

template <typename T>
struct Slot {
    using Holder = std::conditional_t<std::is_base_of_v<QObject, T>, QPointer<T>, T*>;
    static Holder& get()
    {
        static Holder installed = nullptr;
        return installed;
    }
};

} // namespace installable_detail

// A facility with a real implementation: current() answers the installed one,
// else a `Default` made on first use (and kept for the process's lifetime).
template <typename T, typename Default = T>
class Installable {
public:
    static T& current()
    {
        if (T* installed = installable_detail::Slot<T>::get())
            return *installed;
        static Default* const real = new Default;
        return *real;
    }
    // Not owned; nullptr restores the real one.
    static void install(T* replacement) { installable_detail::Slot<T>::get() = replacement; }
};

// A hook that a higher layer fills at start-up: current() answers nullptr
// until one is installed.
template <typename T>
class InstallableHook {
public:
    static T* current() { return installable_detail::Slot<T>::get(); }
    // Not owned; nullptr removes it.
    static void install(T* hook) { installable_detail::Slot<T>::get() = hook; }
};
