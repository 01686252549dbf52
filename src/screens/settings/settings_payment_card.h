#pragma once

// The payment methods card as the settings page's save bar reaches it: the
// card keeps its edits until the page's Save sends them.

#include <QCoro/QCoroTask>
#include <QObject>

// The payment methods card, as the save bar reaches it.
class SettingsPaymentCard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<bool> saveAll() = 0;
    virtual bool isLoading() const = 0;
    virtual bool isSaving() const = 0;
    // Unsaved edits (also those made while a save ran).
    virtual bool isDirty() const = 0;

signals:
    // Loading, saving or dirty changed.
    void changed();
};
