#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class AdminLoginController;
class AppElevatedButton;
class AppIconButton;
class QLineEdit;
class QScrollArea;
class QVariantAnimation;
class QGraphicsOpacityEffect;
class LoginHeaderBand;
class QFrame;
class PlainLabel;

// The staff sign-in screen: e-mail and password, then a fresh sign-in gate.
// A view over AdminLoginController, which does the work.
class AdminLoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminLoginScreen(QWidget* parent = nullptr);
    ~AdminLoginScreen() override;

    // The submit action (button, or Return in the password field).
    QCoro::Task<void> login();

    AdminLoginController* controller() const { return m_controller; }
    bool isLoading() const;
    bool isInputFocused() const;
    bool isPasswordObscured() const { return m_obscure; }

    QLineEdit* emailField() const { return m_email; }
    QLineEdit* passwordField() const { return m_password; }
    AppElevatedButton* signInButton() const { return m_signIn; }
    AppIconButton* visibilityButton() const { return m_visibility; }

    // A line at the top of the card saying why the person is asked to sign
    // in (a session that ended by itself); "" hides it.
    void setNotice(const QString& notice);
    QString notice() const;

    // Fraction of the window height the header band takes now (0.48, or 0.40 while a field has focus).
    qreal headerFraction() const { return m_headerFraction; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Tab keeps to the page; the focus of a control that goes away (the
    // sign-in button while it signs in) stays on the page (keyboard_habits).
    bool focusNextPrevChild(bool next) override;

private:
    void setObscure(bool obscure);
    void onFocusChanged();
    void layoutCanvas();

    AdminLoginController* m_controller = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_canvas = nullptr;
    LoginHeaderBand* m_header = nullptr;
    QFrame* m_card = nullptr;
    PlainLabel* m_notice = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_password = nullptr;
    AppIconButton* m_visibility = nullptr;
    AppElevatedButton* m_signIn = nullptr;
    QVariantAnimation* m_headerAnimation = nullptr;
    QVariantAnimation* m_entrance = nullptr;
    QGraphicsOpacityEffect* m_fade = nullptr;
    qreal m_headerFraction = 0.48;
    qreal m_entranceOffset = 0; // fraction of the height still to slide
    bool m_obscure = true;
    bool m_entranceStarted = false;
};
