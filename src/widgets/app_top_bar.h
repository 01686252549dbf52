#pragma once

#include <QWidget>

class QVBoxLayout;

class QHBoxLayout;
class QVariantAnimation;
class PlainLabel;

// The page's app bar: flat, on the page background, an optional leading
// control, the title at the start in the large title style, then actions.
// An optional second line under the title (the branch name, a subtitle) makes
// it a two-line title; it is hidden while empty. A new subtitle slides in
// from slightly right while fading in.
class AppTopBar : public QWidget {
    Q_OBJECT
public:
    explicit AppTopBar(const QString& title = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setSubtitle(const QString& subtitle);
    QString subtitle() const;
    PlainLabel* titleLabel() const { return m_title; }
    PlainLabel* subtitleLabel() const { return m_subtitle; }
    // Runs while a new subtitle comes in.
    QVariantAnimation* subtitleAnimation() const { return m_subtitleAnim; }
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
    PlainLabel* m_subtitle;
    QHBoxLayout* m_actions;
    QVariantAnimation* m_subtitleAnim;

    void showSubtitleProgress(double t);
};
