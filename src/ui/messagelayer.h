#pragma once

#include <QPointer>
#include <QWidget>

// The layer over the main window's whole client area, menu bar included, that holds
// the toast and every dialog frame. It is shown only while it holds one, so it never
// gets in the way of the window below.
class MessageLayer final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageLayer)

public:
    explicit MessageLayer(QWidget *window);

    QPointer<QWidget> &currentToast() { return m_currentToast; }

    // The window's language, for what every frame on the layer words itself (the close
    // cross's tooltip); empty is English.
    void setLanguage(const QString &language) { m_language = language; }
    const QString &language() const { return m_language; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    void updatePresence();

    QPointer<QWidget> m_currentToast;
    QString m_language;
};
