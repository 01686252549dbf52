#pragma once

#include <QWidget>

class QHBoxLayout;
class PlainLabel;

// The page's app bar: flat, on the page background, an optional leading
// control, the title at the start in the large title style, then actions.
class AppTopBar : public QWidget {
    Q_OBJECT
public:
    explicit AppTopBar(const QString& title = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setLeading(QWidget* leading);
    void addAction(QWidget* action);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QHBoxLayout* m_layout;
    QWidget* m_leadingSlot;
    PlainLabel* m_title;
    QHBoxLayout* m_actions;
};
