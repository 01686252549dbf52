#pragma once

// The payment screenshot of an order without its widgets: the storage
// reference resolved to an address, the picture read and decoded, or the
// sentence that says why there is none.

#include "services/screen_state.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>

class PaymentScreenshotState : public ScreenState {
    Q_OBJECT
public:
    static inline const QString unresolvedText = QStringLiteral("Unable to load screenshot.");
    static inline const QString unavailableText = QStringLiteral("Screenshot not available.");

    enum class Phase { loading, shown, message };

    explicit PaymentScreenshotState(QObject* parent = nullptr);

    Phase phase() const { return m_phase; }
    const QImage& image() const { return m_image; }
    // The sentence shown instead of the picture ("" while loading or shown).
    const QString& messageText() const { return m_message; }

    // Reads the picture of `reference` (an address, or a storage path that is
    // resolved first); the reads run under the state's scope.
    QCoro::Task<void> load(QString reference);

private:
    void showMessage(const QString& text);

    Phase m_phase = Phase::loading;
    QImage m_image;
    QString m_message;
};
