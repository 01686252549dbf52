#pragma once

// The operating system's trust check for signed files. A downloaded installer
// is started only when its code signature is valid, chains to a root the
// system trusts, and names the expected publisher. Where the system offers no
// such check the answer is "not trusted" (fails closed).

#include "helpers/installable.h"

#include <QString>

struct TrustVerdict {
    bool trusted = false;
    QString error; // why the file is not trusted; "" when it is
};

class InstallerTrustCheck : public Installable<InstallerTrustCheck> {
public:
    virtual ~InstallerTrustCheck() = default;
    virtual TrustVerdict verify(const QString& filePath, const QString& expectedPublisher);

    static inline const QString unavailableText = QStringLiteral(
        "The installer's code signature cannot be verified on this system, so it was not started.");
};
