#pragma once

// Loads the bytes of a remote picture: http and https only, with a network
// client of its own that sends no Authorization or tenant header.

#include "utils/helper/installable.h"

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

    // The body of a 2xx answer; raises ImageLoadError for anything else
    // (another scheme, another status, a transfer failure).
    virtual QCoro::Task<QByteArray> fetch(QUrl url);
};
