#pragma once

// Loads the bytes of a remote picture: http and https only, with a network
// client of its own that sends no Authorization or tenant header.

#include "helpers/installable.h"

#include <QByteArray>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <stdexcept>

class ImageLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class NetworkImageLoader : public Installable<NetworkImageLoader> {
public:
    virtual ~NetworkImageLoader() = default;

    // Largest picture accepted (declared or received); a larger one fails.
    static constexpr qint64 pictureCapBytes = 20 * 1024 * 1024;

    // The body of a 2xx answer; raises ImageLoadError for anything else
    // (another scheme, another status, a transfer failure, over the cap).
    virtual QCoro::Task<QByteArray> fetch(QUrl url);
};
